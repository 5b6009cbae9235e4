// The warning the window shows before the confirmation when the computer runs on a battery
// below the safe level: a flash cut off by an empty battery leaves the drive without working
// firmware. The flow goes on to the confirmation, where the user decides.
#include "app/Main.h"
#include "platform/Power.h"

namespace fwpak::app {

void TFlashForm::WarnOfLowBattery() {
    // A simulated flash changes nothing on this computer.
    if (services_.transport.Simulated()) return;
    const platform::PowerState power = services_.platform.Power();
    if (!platform::BatteryTooLowForAFlash(power)) return;
    Ui().MessageBox("The computer runs " + platform::BatteryText(power) +
                        ".\nIf the battery runs out during the flash, the drive will not work any "
                        "more.\nConnect the mains before you go on.",
                    Application().Title(), ui::Icon::Warning, ui::Buttons::Ok, ui::Question::Plain);
}

}  // namespace fwpak::app
