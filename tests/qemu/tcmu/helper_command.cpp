// fwpak_helper_command: sends one command that no flash sends to a drive through the privileged
// drive helper, as an unprivileged program could, to show what the helper lets through.
//   fwpak_helper_command HELPER DEVICE read10|eject
// read10: READ(10) of the first block (2048 bytes in); eject: START STOP UNIT with LoEj set,
// Start clear (the tray opens). The drive is opened shared, as for listing.
// Prints "helper-command CMD refused|passed status=SS error=EEEEEEEE" and exits 0 when the
// helper refused the command, 1 when it passed it on, 2 when it could not be asked.
#include <cstdio>
#include <string>
#include <vector>

#include "drive/NativeTransport.h"
#include "drive/helper/HelperLaunch.h"
#include "drive/helper/Protocol.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fwpak_helper_command HELPER DEVICE read10|eject\n");
        return 2;
    }
    const std::string which = argv[3];
    fwpak::drive::ScsiCommand command;
    std::vector<uint8_t> data;
    if (which == "read10") {
        command.cdb = {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
        data.resize(2048);
    } else if (which == "eject") {
        command.cdb = {0x1B, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0};
    } else {
        std::fprintf(stderr, "fwpak_helper_command: unknown command %s\n", which.c_str());
        return 2;
    }
    command.direction = fwpak::drive::DataDirection::In;
    command.data = data;
    command.timeoutSeconds = 20;

    const auto local = fwpak::drive::MakeNativeTransport();
    const auto helper = fwpak::drive::helper::StartDriveHelper(*local, argv[1]);
    if (!helper) {
        std::fprintf(stderr, "fwpak_helper_command: the helper did not start\n");
        return 2;
    }
    for (const fwpak::drive::DeviceAddress& address : helper->Scan()) {
        if (helper->DevicePath(address) != argv[2]) continue;
        auto opened = helper->Open(address, fwpak::drive::OpenMode::Shared);
        if (!opened.handle) {
            std::fprintf(stderr, "fwpak_helper_command: open refused, error %08X\n",
                         opened.errorCode);
            return 2;
        }
        const fwpak::drive::CommandOutcome outcome = opened.handle->Execute(command);
        const bool refused =
            !outcome.delivered && outcome.errorCode == fwpak::drive::helper::kErrorHelperRefused;
        std::printf("helper-command %s %s status=%02X error=%08X\n", which.c_str(),
                    refused ? "refused" : "passed", outcome.status, outcome.errorCode);
        return refused ? 0 : 1;
    }
    std::fprintf(stderr, "fwpak_helper_command: the helper lists no %s\n", argv[2]);
    return 2;
}
