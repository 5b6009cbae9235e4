#!/usr/bin/env bash
# The window session's Wine prefix ($WINEPREFIX, made by wineboot; $WINE and $WINESERVER set),
# set up as the pictures need it. Wine draws the windows' frames itself and lets no window
# manager take them: Windows-like pictures, and no waiting for a manager that is not there.
set -euo pipefail
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Wine's own faces (fonts-wine): the title bar's buttons are drawn in one of them.
if [ -d /usr/share/wine/fonts ]; then
  cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
fi
"$WINESERVER" -w
