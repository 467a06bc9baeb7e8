// The report-definition file: any bytes as TALBEX.URP, listed, loaded, stored again and cut by
// a record; the same bytes as the previous version's HOME.URP, carried over. A crash, a
// sanitizer report, an exception other than the documented refusal of a damaged file, or a
// broken property below is a fault.

#include "FuzzSupport.h"

#include "reports/ReportFile.h"
#include "reports/ReportRecord.h"

#include <QFile>
#include <QString>

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using reports::ReportFile;
using reports::ReportFileError;

QString qPath(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

void readAsReportFile(std::string_view bytes) {
    const std::string path = fuzz::scratchFolder() + "TALBEX.URP";
    fuzz::writeFile(path, bytes);
    ReportFile file(qPath(path));
    std::vector<std::string> names;
    try {
        names = file.listNames();
    } catch (const ReportFileError& e) {
        FUZZ_CHECK(e.reason() == ReportFileError::Reason::Damaged,
                   std::string("a refusal that is not about damage: ") + e.what());
        fuzz::refused(e);
        return;
    }
    // A file that lists holds only reports that load, and each is stored again as it reads.
    for (size_t n = 0; n < names.size() && n < 8; ++n) {
        const reports::ReportDefinition definition = file.load(static_cast<int>(n));
        FUZZ_CHECK(definition.ReportName == names[n], "the list and the record disagree");
        const std::string record = reports::EncodeReport(definition);
        FUZZ_CHECK(reports::DecodeReport(record) == definition, "a record does not read back");
    }
    if (!names.empty()) {
        file.remove(0);
        names.erase(names.begin());
        FUZZ_CHECK(file.listNames() == names, "removing the first report changed the others");
    }
}

void convertAsOldFile(std::string_view bytes) {
    const std::string folder = fuzz::scratchFolder() + "old/";
    std::filesystem::create_directories(folder);
    // An empty TALBEX.URP is not replaced by the built-in reports: only converted ones land in it.
    fuzz::writeFile(folder + "TALBEX.URP", {});
    fuzz::writeFile(folder + "HOME.URP", bytes);
    const reports::ReportFileSetup setup = reports::EnsureReportFile(qPath(folder));
    FUZZ_CHECK(!setup.created, "an existing file was created again");
    // Whatever the old file held, nothing converted is a report the reader refuses.
    const std::vector<std::string> names = ReportFile(qPath(folder + "TALBEX.URP")).listNames();
    FUZZ_CHECK(static_cast<int>(names.size()) == setup.converted, "converted reports went missing");
    const bool homeLeft = std::filesystem::exists(folder + "HOME.URP");
    FUZZ_CHECK(homeLeft == !setup.problems.empty(), "HOME.URP went while reports stayed behind");
    std::filesystem::remove(folder + "HOME.URP");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    try {
        readAsReportFile(bytes);
        convertAsOldFile(bytes);
    } catch (const std::exception& e) {
        fuzz::broken(__FILE__, __LINE__, std::string("exception: ") + e.what());
    }
    return 0;
}
