/*
 * Turns the JSON text of a simulated machine into SimDriveConfig values, or into one message
 * naming the first place it refuses. LoadMachineJson reads the file and hands its bytes to
 * ParseMachineJson, which parses them and lets Reader walk down from the machine to its drives and
 * from each drive to its faults. A Reader method returns false on a refusal and its callers pass
 * that false straight up, so the walk ends at the first error. Optional keys that are absent leave
 * the defaults of the structs in place, and a refused description yields no drives.
 */
#include "drive/sim/MachineJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <initializer_list>
#include <limits>
#include <optional>

#include "common/AsciiCase.h"
#include "platform/files/WholeFile.h"

namespace fwpak::drive::sim {

namespace {

using nlohmann::json;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The result points into the parsed document, so it may be used only while that document lives.
// Null means the key is absent; a key whose value is JSON null still gives a pointer, and the type
// check of the caller then refuses it. "medium": null is therefore an error, not the same as
// leaving "medium" out.
const json* Find(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// The signals a simulated drive may raise while a command runs (to test what a request to end
// the program does then).
// SIGABRT ends the program at once, as a crash would.
#ifdef SIGHUP
const char* const kSignalNames =
    "expected \"SIGINT\", \"SIGTERM\", \"SIGHUP\", \"SIGQUIT\" or \"SIGABRT\"";
#else
const char* const kSignalNames = "expected \"SIGINT\", \"SIGTERM\" or \"SIGABRT\"";
#endif

// The names accepted here and the list in kSignalNames must change together, since that text is
// what the user reads when this returns nullopt. One SIGHUP test covers both SIGHUP and SIGQUIT.
// The comparison is exact, so "sigint" is not found.
std::optional<int> SignalNumber(const std::string& name) {
    if (name == "SIGINT") return SIGINT;
    if (name == "SIGTERM") return SIGTERM;
    if (name == "SIGABRT") return SIGABRT;
#ifdef SIGHUP
    if (name == "SIGHUP") return SIGHUP;
    if (name == "SIGQUIT") return SIGQUIT;
#endif
    return std::nullopt;
}

// Takes one or two hex digits in either case and refuses everything else, including an empty
// token. "3B" becomes 3 * 16 + 11 = 59, and a single "F" becomes 15. The limit of two digits keeps
// the value at 255 or below, so the cast at the end loses nothing.
std::optional<uint8_t> HexByte(const std::string& token) {
    if (token.empty() || token.size() > 2) return std::nullopt;
    unsigned value = 0;
    for (const char c : token) {
        const char upper = text::AsciiUpper(c);
        if (c >= '0' && c <= '9') {
            value = value * 16 + static_cast<unsigned>(c - '0');
        } else if (upper >= 'A' && upper <= 'F') {
            value = value * 16 + static_cast<unsigned>(upper - 'A' + 10);
        } else {
            return std::nullopt;
        }
    }
    return static_cast<uint8_t>(value);
}

// Finds the reason of a syntax error without exceptions: the parser hands its error to this
// handler instead of throwing it.
class SyntaxErrorFinder : public nlohmann::json_sax<json> {
  public:
    // Stays empty unless the parser reports an error; SyntaxError then falls back to a general
    // text.
    std::string reason;

    // This callback and those after it ignore their values and return true, which tells the parser
    // to go on. Only parse_error returns false, which ends the parse with the reason already
    // stored.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // nlohmann's texts begin with "[json.exception.parse_error.101] "; the reason follows.
        const std::string what = error.what();
        const auto end = what.find("] ");
        reason = end == std::string::npos ? what : what.substr(end + 2);
        return false;
    }
};

// Runs only after json::parse has already failed on the same text, so the cost of parsing twice
// falls on broken input alone.
std::string SyntaxError(std::string_view text) {
    SyntaxErrorFinder finder;
    // The last two arguments make the parser refuse anything after the document and treat comments
    // as errors. json::parse in ParseMachineJson applies the same rules, so both passes agree on
    // what is valid.
    json::sax_parse(text, &finder, nlohmann::detail::input_format_t::json, true, false);
    return finder.reason.empty() ? std::string("syntax error") : finder.reason;
}

// Reads the description; the first refusal is kept with its place ("drives[1].flash_id: ...")
// and every reader returns false from then on.
class Reader {
  public:
    std::string error;

    bool Machine(const json& document, MachineDescription& machine) {
        std::vector<sim::SimDriveConfig>& drives = machine.drives;
        if (!document.is_object()) {
            return Refuse("machine", "expected an object with a \"drives\" list");
        }
        // An unknown key is refused instead of ignored, so a misspelled optional key cannot
        // quietly leave its default in force. A new key has to be added to this list as well as
        // read below.
        if (!OnlyKeys(document, "machine", {"drives", "write_rights"})) return false;
        if (const json* rights = Find(document, "write_rights")) {
            if (!rights->is_boolean()) return Refuse("write_rights", "expected true or false");
            machine.writeRights = rights->get<bool>();
        }
        const json* list = Find(document, "drives");
        if (list == nullptr) return Refuse("machine", "missing key \"drives\"");
        if (!list->is_array()) return Refuse("drives", "expected a list");
        if (list->size() > kMaxSimDrives) {
            return Refuse("drives", "at most " + std::to_string(kMaxSimDrives) +
                                        " drives (letters D to Z), got " +
                                        std::to_string(list->size()));
        }
        // The index goes into the place name, and each level below appends its own part, so a bad
        // sense in the first fault of the second drive is reported at "drives[1].faults[0].sense".
        // Drives are appended as they are read, which means a later refusal leaves the earlier
        // ones in the list until ParseMachineJson clears it.
        for (std::size_t i = 0; i < list->size(); ++i) {
            sim::SimDriveConfig drive;
            if (!Drive((*list)[i], "drives[" + std::to_string(i) + "]", drive)) return false;
            drives.push_back(std::move(drive));
        }
        return true;
    }

  private:
    // Returns false in every case, so that a reader can record the reason and leave in one
    // statement. An error already stored is not overwritten.
    bool Refuse(const std::string& where, const std::string& what) {
        if (error.empty()) error = where + ": " + what;
        return false;
    }

    bool OnlyKeys(const json& object, const std::string& where,
                  std::initializer_list<std::string_view> known) {
        for (const auto& item : object.items()) {
            if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
                return Refuse(where, "unknown key " + Quoted(item.key()));
            }
        }
        return true;
    }

    // An identity text of the INQUIRY answer: printable ASCII, at most `width` characters.
    bool IdentityText(const json& value, const std::string& where, std::size_t width,
                      std::string& out) {
        if (!value.is_string()) return Refuse(where, "expected a text");
        const auto& text = value.get_ref<const std::string&>();
        if (text.size() > width) {
            return Refuse(where,
                          "at most " + std::to_string(width) + " characters, got " + Quoted(text));
        }
        // Bytes above 0x7E are refused whether char is signed or not: where it is signed, those
        // from 0x80 up are negative and fail the first comparison. The width was compared in
        // bytes, which equals the number of characters for every text that passes this loop.
        for (const char c : text) {
            if (c < 0x20 || c > 0x7E) {
                return Refuse(where, "only printable ASCII characters are allowed");
            }
        }
        out = text;
        return true;
    }

    // `count` hex bytes separated by blanks, such as "37 8C 00 01".
    bool HexBytes(const json& value, const std::string& where, std::size_t count,
                  const char* example, std::vector<uint8_t>& bytes) {
        const std::string expected = "expected " + std::to_string(count) +
                                     " hex bytes separated by blanks, such as " + Quoted(example);
        if (!value.is_string()) return Refuse(where, expected);
        const auto& text = value.get_ref<const std::string&>();
        bytes.clear();
        std::size_t at = 0;
        // Each round either skips one blank or takes the token up to the next blank, so leading,
        // trailing and repeated blanks do no harm. With "37 8C 00 01" the first token spans
        // positions 0 to 2, and the last one ends at text.size() because find returns npos there.
        // "378C" is one token of four characters, which HexByte refuses.
        while (at < text.size()) {
            if (text[at] == ' ') {
                ++at;
                continue;
            }
            const auto end = std::min(text.find(' ', at), text.size());
            const auto byte = HexByte(text.substr(at, end - at));
            if (!byte) return Refuse(where, expected + ", got " + Quoted(text));
            bytes.push_back(*byte);
            at = end;
        }
        // Checked after the loop, so too few and too many bytes are both refused. Callers index or
        // copy `bytes` without a check of their own and depend on this count.
        if (bytes.size() != count) return Refuse(where, expected + ", got " + Quoted(text));
        return true;
    }

    // Number is deduced from both `min` and `out`, so the two must have the same type; this is why
    // callers write 0u and 1u. `out` changes only on success, which leaves the default in place
    // otherwise.
    template <typename Number>
    bool Count(const json& value, const std::string& where, Number min, Number& out) {
        const Number max = std::numeric_limits<Number>::max();
        const std::string range =
            "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        if (!value.is_number_integer()) return Refuse(where, range);
        // The parser stores a whole number without a minus sign as unsigned, so -1 skips this
        // block and is refused below with its value. 4294967296 enters it but exceeds the maximum
        // of a 32-bit unsigned. 3.0 has already been refused above, because it is a floating-point
        // number.
        if (value.is_number_unsigned()) {
            const auto number = value.get<uint64_t>();
            if (number >= min && number <= max) {
                out = static_cast<Number>(number);
                return true;
            }
        }
        return Refuse(where, range + ", got " + value.dump());
    }

    bool Fault(const json& value, const std::string& where, sim::Fault& fault) {
        if (!value.is_object()) return Refuse(where, "expected an object");
        if (!OnlyKeys(value, where,
                      {"opcode", "occurrence", "sense", "transport", "corrupt_offset", "signal",
                       "short_transfer"})) {
            return false;
        }
        const json* opcode = Find(value, "opcode");
        if (opcode == nullptr) return Refuse(where, "missing key \"opcode\"");
        // The opcode has to be a text so that it is read as hex: the number 59 is refused although
        // it equals the byte 3B.
        const auto code = opcode->is_string() ? HexByte(opcode->get<std::string>()) : std::nullopt;
        if (!code) return Refuse(where + ".opcode", "expected one hex byte such as \"3B\"");
        fault.opcode = *code;

        // The minimum is 1 because the drive numbers the commands of an opcode from 1, so 0 would
        // match none. Without this key the fault hits the first such command.
        const json* occurrence = Find(value, "occurrence");
        if (occurrence != nullptr &&
            !Count(*occurrence, where + ".occurrence", 1u, fault.occurrence)) {
            return false;
        }

        const json* sense = Find(value, "sense");
        const json* transport = Find(value, "transport");
        const json* corrupt = Find(value, "corrupt_offset");
        const json* signal = Find(value, "signal");
        const json* shortTransfer = Find(value, "short_transfer");
        // Each comparison adds 0 or 1, so the sum is the number of kinds given. An entry with only
        // an opcode gives 0, one with both "sense" and "signal" gives 2, and both are refused.
        if ((sense != nullptr) + (transport != nullptr) + (corrupt != nullptr) +
                (signal != nullptr) + (shortTransfer != nullptr) !=
            1) {
            return Refuse(where,
                          "needs exactly one of \"sense\", \"transport\", \"corrupt_offset\", "
                          "\"signal\" and \"short_transfer\"");
        }
        if (shortTransfer != nullptr) {
            fault.kind = sim::Fault::Kind::ShortTransfer;
            return Count(*shortTransfer, where + ".short_transfer", 0u, fault.transferred);
        }
        if (signal != nullptr) {
            const std::string name = signal->is_string() ? signal->get<std::string>() : "";
            const auto number = SignalNumber(name);
            if (!number) return Refuse(where + ".signal", kSignalNames);
            fault.kind = sim::Fault::Kind::Signal;
            fault.signal = *number;
            return true;
        }
        // The three bytes are sense key, ASC and ASCQ in that order: "03 0C 00" sets key 03, asc
        // 0C and ascq 00.
        if (sense != nullptr) {
            std::vector<uint8_t> triple;
            if (!HexBytes(*sense, where + ".sense", 3, "03 0C 00", triple)) return false;
            fault.kind = sim::Fault::Kind::Sense;
            fault.key = triple[0];
            fault.asc = triple[1];
            fault.ascq = triple[2];
            return true;
        }
        if (transport != nullptr) {
            const std::string kind = transport->is_string() ? transport->get<std::string>() : "";
            if (kind == "fail") {
                fault.kind = sim::Fault::Kind::TransportFailure;
            } else if (kind == "timeout") {
                fault.kind = sim::Fault::Kind::Timeout;
            } else {
                return Refuse(where + ".transport", "expected \"fail\" or \"timeout\"");
            }
            return true;
        }
        // No null check is needed for `corrupt`: exactly one kind is present, and the four others
        // have returned above.
        fault.kind = sim::Fault::Kind::CorruptByte;
        return Count(*corrupt, where + ".corrupt_offset", 0u, fault.corruptOffset);
    }

    bool Drive(const json& value, const std::string& where, sim::SimDriveConfig& drive) {
        if (!value.is_object()) return Refuse(where, "expected an object");
        if (!OnlyKeys(value, where,
                      {"vendor", "product", "revision", "flash_id", "becoming_ready", "medium",
                       "revision_after_burn", "faults"})) {
            return false;
        }
        // This has to come before the reads below, because operator[] on a const json requires the
        // key to exist.
        for (const char* key : {"vendor", "product", "revision"}) {
            if (Find(value, key) == nullptr) {
                return Refuse(where, std::string("missing key ") + Quoted(key));
            }
        }
        if (!IdentityText(value["vendor"], where + ".vendor", 8, drive.vendor) ||
            !IdentityText(value["product"], where + ".product", 16, drive.product) ||
            !IdentityText(value["revision"], where + ".revision", 4, drive.revision)) {
            return false;
        }
        if (const json* flashId = Find(value, "flash_id")) {
            std::vector<uint8_t> bytes;
            if (!HexBytes(*flashId, where + ".flash_id", 4, "37 8C 00 01", bytes)) return false;
            // HexBytes has accepted exactly four bytes, which is the size of the flashId array, so
            // the copy cannot run past its end.
            std::copy(bytes.begin(), bytes.end(), drive.flashId.begin());
        }
        const json* ready = Find(value, "becoming_ready");
        if (ready != nullptr &&
            !Count(*ready, where + ".becoming_ready", 0u, drive.becomingReady)) {
            return false;
        }
        if (const json* medium = Find(value, "medium")) {
            if (!medium->is_boolean()) return Refuse(where + ".medium", "expected true or false");
            drive.medium = medium->get<bool>();
        }
        const json* after = Find(value, "revision_after_burn");
        if (after != nullptr &&
            !IdentityText(*after, where + ".revision_after_burn", 4, drive.revisionAfterBurn)) {
            return false;
        }
        if (const json* faults = Find(value, "faults")) {
            if (!faults->is_array()) return Refuse(where + ".faults", "expected a list");
            for (std::size_t i = 0; i < faults->size(); ++i) {
                // A fresh Fault for each entry, so that no value of one fault carries over into
                // the next.
                sim::Fault fault;
                if (!Fault((*faults)[i], where + ".faults[" + std::to_string(i) + "]", fault)) {
                    return false;
                }
                drive.faults.push_back(fault);
            }
        }
        return true;
    }
};

}  // namespace

MachineDescription ParseMachineJson(std::string_view text) {
    MachineDescription machine;
    // Parsed without exceptions; a syntax error is then reported by a second, diagnosing pass.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        machine.error = "not valid JSON: " + SyntaxError(text);
        return machine;
    }
    Reader reader;
    if (!reader.Machine(document, machine)) {
        // Removes the drives that were read before the refusal, so a caller does not get part of a
        // machine.
        machine.drives.clear();
        machine.error = reader.error;
    }
    return machine;
}

MachineDescription LoadMachineJson(const std::string& path) {
    const auto file =
        platform::files::ReadWholeFile(path, platform::files::kMachineDescriptionLimit);
    // The braces fill MachineDescription in the order of its members: drives, writeRights, error.
    // Reordering the struct would break this line.
    if (!file.Ok()) return {{}, true, file.error};
    // The view borrows file.bytes, which outlives the call; the description returned holds strings
    // of its own.
    MachineDescription machine = ParseMachineJson(
        std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    if (!machine.Ok()) machine.error = path + ": " + machine.error;
    return machine;
}

}  // namespace fwpak::drive::sim
