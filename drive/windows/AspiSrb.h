// The ASPI request blocks this program sends: the execute-command request and the abort
// request, laid out byte for byte as the ASPI library reads them (packed, no padding). The
// layout is written here from the library's documented interface; the sizes and offsets are
// checked at compile time for 32-bit builds (what the library exists for) and 64-bit builds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fwpak::drive::windows {

// Request codes (SRB_Cmd).
inline constexpr uint8_t kScHostAdapterInquiry = 0x00;
inline constexpr uint8_t kScExecScsiCmd = 0x02;
inline constexpr uint8_t kScAbortSrb = 0x03;

// Request status (SRB_Status).
inline constexpr uint8_t kSsPending = 0x00;
inline constexpr uint8_t kSsComp = 0x01;
inline constexpr uint8_t kSsAborted = 0x02;
inline constexpr uint8_t kSsAbortFail = 0x03;
inline constexpr uint8_t kSsErr = 0x04;
inline constexpr uint8_t kSsInvalidCmd = 0x80;
inline constexpr uint8_t kSsInvalidHa = 0x81;
inline constexpr uint8_t kSsNoDevice = 0x82;

// Host adapter status (SRB_HaStat): the adapter moved more or less data than the request asked.
inline constexpr uint8_t kHaStatDataOverrunUnderrun = 0x12;

// Request flags (SRB_Flags).
inline constexpr uint8_t kSrbDirIn = 0x08;
inline constexpr uint8_t kSrbDirOut = 0x10;
inline constexpr uint8_t kSrbEventNotify = 0x40;

inline constexpr std::size_t kAspiSenseLength = 14;  // SRB_SenseLen
inline constexpr std::size_t kAspiCdbSize = 16;

#pragma pack(push, 1)

// SC_EXEC_SCSI_CMD: one command to the device at SRB_HaId / SRB_Target / SRB_Lun.
struct SrbExecScsiCmd {
    uint8_t SRB_Cmd;
    uint8_t SRB_Status;
    uint8_t SRB_HaId;
    uint8_t SRB_Flags;
    uint32_t SRB_Hdr_Rsvd;
    uint8_t SRB_Target;
    uint8_t SRB_Lun;
    uint16_t SRB_Rsvd1;
    uint32_t SRB_BufLen;
    uint8_t* SRB_BufPointer;
    uint8_t SRB_SenseLen;
    uint8_t SRB_CDBLen;
    uint8_t SRB_HaStat;
    uint8_t SRB_TargStat;
    void* SRB_PostProc;  // with kSrbEventNotify: the event signalled when the request ends
    void* SRB_Rsvd2;
    uint8_t SRB_Rsvd3[16];
    uint8_t CDBByte[kAspiCdbSize];
    uint8_t SenseArea[kAspiSenseLength + 2];
};

// SC_ABORT_SRB: asks the library to give up a pending request.
struct SrbAbort {
    uint8_t SRB_Cmd;
    uint8_t SRB_Status;
    uint8_t SRB_HaId;
    uint8_t SRB_Flags;
    uint32_t SRB_Hdr_Rsvd;
    void* SRB_ToAbort;
};

#pragma pack(pop)

static_assert(offsetof(SrbExecScsiCmd, SRB_Hdr_Rsvd) == 4);
static_assert(offsetof(SrbExecScsiCmd, SRB_Target) == 8);
static_assert(offsetof(SrbExecScsiCmd, SRB_BufLen) == 12);
static_assert(offsetof(SrbExecScsiCmd, SRB_BufPointer) == 16);
static_assert(offsetof(SrbAbort, SRB_ToAbort) == 8);
#if defined(__i386__)
static_assert(offsetof(SrbExecScsiCmd, SRB_SenseLen) == 20);
static_assert(offsetof(SrbExecScsiCmd, SRB_TargStat) == 23);
static_assert(offsetof(SrbExecScsiCmd, SRB_PostProc) == 24);
static_assert(offsetof(SrbExecScsiCmd, CDBByte) == 48);
static_assert(offsetof(SrbExecScsiCmd, SenseArea) == 64);
static_assert(sizeof(SrbExecScsiCmd) == 80);
static_assert(sizeof(SrbAbort) == 12);
#elif defined(__x86_64__)
static_assert(offsetof(SrbExecScsiCmd, SRB_SenseLen) == 24);
static_assert(offsetof(SrbExecScsiCmd, SRB_PostProc) == 28);
static_assert(offsetof(SrbExecScsiCmd, CDBByte) == 60);
static_assert(offsetof(SrbExecScsiCmd, SenseArea) == 76);
static_assert(sizeof(SrbExecScsiCmd) == 92);
static_assert(sizeof(SrbAbort) == 16);
#endif

// GetASPI32SupportInfo: status in bits 8-15, adapter count in bits 0-7.
inline constexpr uint8_t SupportInfoStatus(uint32_t info) {
    return static_cast<uint8_t>((info >> 8) & 0xFF);
}

// The library's two entry points.

using GetAspi32SupportInfoFunction = uint32_t (*)();
using SendAspi32CommandFunction = uint32_t (*)(void* srb);

}  // namespace fwpak::drive::windows
