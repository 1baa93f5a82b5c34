#include "scan/dicom_series.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/text.h"
#include "scan/nifti_scan.h"

extern char** environ;

namespace sulcan {

namespace fs = std::filesystem;

namespace {

// A converter that prints without end must not fill our memory: the end says what went wrong.
constexpr size_t kMaxOutputBytes = 64 * 1024;
constexpr size_t kMessageLines = 10;
// dcm2niix's sidecars are a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxSidecarBytes = 4 << 20;
constexpr size_t kMaxDescriptionBytes = 256;
// dcm2niix's exit code when it found nothing to convert.
constexpr int kDcm2niixNoDicom = 2;

struct ProgramRun {
    int spawnError = 0;  // errno of a program that did not start
    int exitCode = -1;
    int signal = 0;
    std::string output;
};

// Runs argv[0] (looked up on PATH) without a shell, with stdin from /dev/null and stdout and
// stderr into one pipe that we read to its end.
ProgramRun RunCapturingOutput(const std::vector<std::string>& args) {
    ProgramRun run;
    int fds[2];
    // Close-on-exec: a program started by another thread meanwhile must not hold the pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        run.spawnError = errno;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // A worker thread may block signals or the program ignore SIGPIPE; the child starts clean.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipe);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        run.spawnError = spawned;
        return run;
    }

    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            break;  // the child gets SIGPIPE on its next write and ends
        }
        run.output.append(buffer, size_t(n));
        if (run.output.size() > kMaxOutputBytes)
            run.output.erase(0, run.output.size() - kMaxOutputBytes);
    }
    close(fds[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            run.spawnError = errno;
            return run;
        }
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

// Invalid UTF-8 bytes become '?': DICOM texts in other character sets pass through dcm2niix
// unchanged, and the JSON parser refuses a whole file for one such byte.
std::string ValidUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char c = s[i];
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;   // overlong
            if (c == 0xED) high = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;   // overlong
            if (c == 0xF4) high = 0x8F;  // past U+10FFFF
        }
        bool valid = length > 0 && i + length <= size;
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            valid = s[i + k] >= lo && s[i + k] <= hi;
        }
        if (valid) {
            out.append(text, i, length);
            i += length;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

// Control characters would break a chooser's line.
std::string CleanDescription(const std::string& text) {
    std::string out = ValidUtf8(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return TruncateUtf8(Trimmed(out), kMaxDescriptionBytes);
}

// The number and description from dcm2niix's sidecar; a missing, oversized or malformed
// sidecar, or a key of the wrong type, leaves them unknown.
void ReadSidecar(const std::string& jsonPath, DicomSeries& series) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(jsonPath, ec);
    if (ec || size > kMaxSidecarBytes) return;
    std::ifstream in(jsonPath, std::ios::binary);
    if (!in) return;
    std::string text(size_t(size), '\0');
    in.read(text.data(), std::streamsize(size));
    text.resize(size_t(in.gcount()));
    const nlohmann::json j = nlohmann::json::parse(ValidUtf8(text), nullptr, false);
    if (!j.is_object()) return;
    const auto number = j.find("SeriesNumber");
    if (number != j.end() && number->is_number_integer()) {
        const int64_t n = number->get<int64_t>();
        if (n >= INT_MIN && n <= INT_MAX) series.seriesNumber = int(n);
    }
    const auto description = j.find("SeriesDescription");
    if (description != j.end() && description->is_string())
        series.description = CleanDescription(description->get<std::string>());
}

// dcm2niix writes .nii when it cannot compress (its own compressor stops at 2 GB).
std::optional<std::string> NiftiStem(const std::string& fileName) {
    for (const char* ending : {".nii.gz", ".nii"}) {
        const size_t n = std::strlen(ending);
        if (fileName.size() > n && fileName.compare(fileName.size() - n, n, ending) == 0)
            return fileName.substr(0, fileName.size() - n);
    }
    return std::nullopt;
}

std::vector<DicomSeries> ListSeries(const std::string& workFolder) {
    std::vector<DicomSeries> list;
    std::error_code ec;
    for (fs::directory_iterator it(workFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;  // one odd entry must not end the listing
        if (!it->is_regular_file(fileError)) continue;
        const std::string fileName = it->path().filename().string();
        const std::optional<std::string> stem = NiftiStem(fileName);
        if (!stem) continue;
        DicomSeries series;
        series.niftiPath = it->path().string();
        series.name = *stem;
        ReadSidecar((fs::path(workFolder) / (*stem + ".json")).string(), series);
        list.push_back(std::move(series));
    }
    std::sort(list.begin(), list.end(), [](const DicomSeries& a, const DicomSeries& b) {
        if (a.seriesNumber.has_value() != b.seriesNumber.has_value())
            return a.seriesNumber.has_value();
        if (a.seriesNumber != b.seriesNumber) return *a.seriesNumber < *b.seriesNumber;
        return a.name < b.name;
    });
    // Without a description the label shows the name, which is unique already.
    for (DicomSeries& s : list)
        for (const DicomSeries& other : list)
            if (&s != &other && !s.description.empty() && s.seriesNumber == other.seriesNumber &&
                s.description == other.description)
                s.sharesLabel = true;
    return list;
}

// The last non-blank lines of the converter's output.
std::string LastLines(const std::string& output, size_t count) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find_first_of("\r\n", start);
        if (end == std::string::npos) end = output.size();
        const std::string_view line = Trimmed(std::string_view(output).substr(start, end - start));
        if (!line.empty()) lines.emplace_back(line);
        start = end + 1;
    }
    std::string out;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        out += "\n" + lines[i];
    return ValidUtf8(out);
}

bool IsImageOrAnatomyName(const std::string& path) {
    return IsNiftiName(path) || EndsWithNoCase(path, ".dat");
}

}  // namespace

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
        error_ = ec.value();
        return;
    }
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        error_ = errno;
        return;
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    Remove();
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::move(other.path_)), error_(other.error_) {
    other.path_.clear();
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::move(other.path_);
        error_ = other.error_;
        other.path_.clear();
    }
    return *this;
}

void TemporaryFolder::Remove() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
    path_.clear();
}

DicomConvertResult ConvertDicomFolder(const std::string& folder, const std::string& workFolder,
                                      const std::string& program) {
    DicomConvertResult result;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        result.status = DicomConvertStatus::NotAFolder;
        return result;
    }
    // -f %s_%d: series number and description keep series apart, and -w 2 adds a letter
    // where two still meet rather than overwriting one with the other. -ba n keeps the
    // sidecar's fields as they are in the DICOM files.
    const ProgramRun run = RunCapturingOutput({program, "-z", "y", "-b", "y", "-ba", "n", "-w", "2",
                                               "-f", "%s_%d", "-o", workFolder, folder});
    result.exitCode = run.exitCode;
    result.output = run.output;
    if (run.spawnError == ENOENT) {
        result.status = DicomConvertStatus::NotInstalled;
        return result;
    }
    if (run.spawnError != 0 || run.signal != 0) {
        result.status = DicomConvertStatus::ConversionFailed;
        result.detail = run.spawnError != 0 ? std::strerror(run.spawnError)
                                            : "stopped by signal " + std::to_string(run.signal);
        return result;
    }
    // Listed whatever the exit code: a failure may still have written some series.
    result.series = ListSeries(workFolder);
    if (run.exitCode == kDcm2niixNoDicom || (run.exitCode == 0 && result.series.empty()))
        result.status = DicomConvertStatus::NoSeries;
    else if (run.exitCode != 0)
        result.status = DicomConvertStatus::ConversionFailed;
    return result;
}

std::string DicomConvertMessage(const DicomConvertResult& result, const std::string& folder) {
    switch (result.status) {
        case DicomConvertStatus::Ok:
            return "Found " + std::to_string(result.series.size()) + " series in " + folder + ".";
        case DicomConvertStatus::NotInstalled:
            return kDcm2niixInstallHint;
        case DicomConvertStatus::NotAFolder:
            return folder + " is not a folder.";
        case DicomConvertStatus::ConversionFailed: {
            std::string text = "dcm2niix could not convert " + folder;
            if (!result.detail.empty())
                text += ": " + result.detail;
            else
                text += " (exit code " + std::to_string(result.exitCode) + ")";
            const std::string lines = LastLines(result.output, kMessageLines);
            return lines.empty() ? text + "." : text + ":" + lines;
        }
        case DicomConvertStatus::NoSeries:
            return "No DICOM images were found in " + folder + ".";
    }
    return {};
}

std::string DicomSeriesLabel(const DicomSeries& series,
                             const std::optional<std::array<int64_t, 3>>& dims) {
    std::string label;
    if (series.seriesNumber) label = std::to_string(*series.seriesNumber) + ": ";
    if (series.description.empty())
        label += series.name;
    else if (series.sharesLabel)
        label += series.description + " [" + series.name + "]";
    else
        label += series.description;
    if (dims)
        label += " (" + std::to_string((*dims)[0]) + "x" + std::to_string((*dims)[1]) + "x" +
                 std::to_string((*dims)[2]) + ")";
    return label;
}

std::optional<std::string> DicomFolderOf(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return std::nullopt;
    if (fs::is_directory(status)) return path;
    // The file chooser gives one file of the series: its folder holds them all.
    if (!fs::is_regular_file(status) || IsImageOrAnatomyName(path)) return std::nullopt;
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace sulcan
