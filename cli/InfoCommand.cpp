// fwpak-cli info FILE: what a template, a flasher or a raw firmware image holds; any other file
// is of kind "unknown", with the reason. Last, the file's integrity: its checksum and signature.
#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>

#include "app/ImageClassification.h"
#include "app/flasherfile/ProgramFile.h"
#include "cli/CommandErrorJson.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Files.h"
#include "cli/FlasherIntegrity.h"
#include "cli/JsonOutput.h"
#include "common/TerminalText.h"
#include "common/TextFormat.h"
#include "package/PackageFile.h"
#include "package/PackageLayout.h"

namespace fwpak::cli {

namespace {

// The facts in the order they are printed, as text and as JSON.
using Facts = nlohmann::ordered_json;

void AddPackageFacts(Facts& facts, const package::PackageView& package) {
    facts["model"] = std::string(package.Model());
    facts["inquiry"] = std::string(package.Inquiry());
    facts["fw_range"] = std::string(package.FwRange());
    facts["vendor"] = std::string(package.Vendor());
    facts["note"] = std::string(package.Note());
    // The version the flasher names as its target ("%4.4s" of the Version field).
    facts["version"] = text::RightAligned(package.Version(), 4);
    facts["flash_all"] = package.NoteSaysFlashAll();
}

const char* MethodName(app::FlashMethod method) {
    switch (method) {
        case app::FlashMethod::Critical:
            return "critical";
        case app::FlashMethod::Profile:
            return "profile";
        case app::FlashMethod::Plain:
            break;
    }
    return "plain";
}

// The method the flasher's start-up chooses for this image, and the marker that decided.
void AddImageFacts(Facts& facts, uint32_t imageSize, std::span<const uint8_t> image) {
    const app::ImageClass decided = app::ClassifyImage(image);
    facts["image_size"] = imageSize;
    facts["method"] = MethodName(decided.method);
    facts["marker_offset"] = decided.markerOffset ? Facts(*decided.markerOffset) : Facts(nullptr);
}

// "checksum" and "signature" ({"state", "signer"}; the signer null when none was read).
void AddIntegrityFacts(Facts& facts, const integrity::FileIntegrity& verdict) {
    facts["checksum"] = integrity::ChecksumStateName(verdict.checksum);
    const auto& signature = verdict.signature;
    facts["signature"] = {
        {"state", integrity::SignatureStateName(signature.state)},
        {"signer", signature.signer.empty() ? Facts(nullptr) : Facts(signature.signer)}};
}

std::string TextValue(const Facts& value, const std::string& key) {
    if (value.is_null()) return "none";
    if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
    if (value.is_number()) {
        const auto number = value.get<uint64_t>();
        if (key == "marker_offset") return "0x" + text::Hex(number, 4) + " (" + value.dump() + ")";
        return value.dump();
    }
    return text::TerminalSafeLine(value.get<std::string>());
}

}  // namespace

int RunInfo(const CliContext& context, const InfoOptions& options) {
    const TrustedCertificates trusted = FindTrustedCertificates(context.platform, options.trust);
    if (!trusted.error.empty()) {
        ReportError(context, trusted.error);
        return kExitBadInput;
    }
    const auto read = app::flasherfile::ReadProgramFile(
        options.file, context.keyWord, app::flasherfile::RegionExtent::PackagedImage, true);
    if (!read.Ok()) {
        ReportError(context, read.error);
        if (options.json) PrintCommandError(context.out, "info", kExitBadInput, read.error);
        return kExitBadInput;
    }
    const package::PackageFile& packageFile = *read.file;
    const auto package = packageFile.Package();

    Facts facts;
    facts["kind"] = package::FileKindName(packageFile.Kind());
    if (packageFile.Kind() != package::FileKind::Image) {
        // The edition whose rules the program (and a flasher written from it) follows.
        const auto edition = app::flasherfile::ReadEditionTag(options.file, packageFile);
        facts["edition"] = edition ? Facts(*edition) : Facts(nullptr);
    }
    if (packageFile.Kind() == package::FileKind::Flasher) {
        if (!package.HasHeader()) {
            const std::string cutShort = options.file + ": the package region is cut short";
            ReportError(context, cutShort);
            if (options.json) PrintCommandError(context.out, "info", kExitBadInput, cutShort);
            return kExitBadInput;
        }
        AddPackageFacts(facts, package);
        AddImageFacts(facts, package.ImageSize(), package.Image());
        if (!packageFile.PackageComplete()) {
            context.err << "fwpak-cli: warning: " << options.file
                        << ": the file ends inside the package's image\n";
        }
    } else if (packageFile.Kind() == package::FileKind::Image) {
        if (const std::string reason = NotAFirmwareImage(packageFile.FileSize()); !reason.empty()) {
            facts["kind"] = "unknown";
            facts["reason"] = reason;
        } else {
            AddImageFacts(facts, static_cast<uint32_t>(packageFile.FileSize()),
                          packageFile.Image());
        }
    }

    // A program or an image: what its checksum and signature say (a file of no kind has none).
    std::optional<integrity::FileIntegrity> verdict;
    if (facts["kind"] != "unknown") {
        FlasherIntegrityRead checked = CheckFlasherIntegrity(options.file, trusted.files);
        if (!checked.integrity) {
            ReportError(context, checked.error);
            return kExitBadInput;
        }
        verdict = checked.integrity;
        AddIntegrityFacts(facts, *verdict);
    }

    if (options.json) {
        Facts document = VersionedJsonDocument();
        for (const auto& [key, value] : facts.items()) document[key] = value;
        PrintJson(context.out, document);
        return kExitDone;
    }
    for (const auto& [key, value] : facts.items()) {
        if (key == "signature") continue;
        context.out << key << ": " << TextValue(value, key) << "\n";
    }
    if (verdict) context.out << "signature: " << SignatureText(verdict->signature) << "\n";
    return kExitDone;
}

}  // namespace fwpak::cli
