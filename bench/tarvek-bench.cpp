// tarvek-bench: times tarvek-cli on a large generated recording against a plain copy of
// the same file, side by side, and reports the peak resident memory of the conversion.

#include "tests/support/CC3dBuilder.h"
#include "tests/support/CWdqBuilder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Printed to standard output for a lone --help, and to standard error with exit status 2 when
// ParseOptions rejects the command line.
const char* const kUsage =
    "Usage: tarvek-bench [MiB] [--runs N] [--dir DIR] [--cold] [--sync] [--keep] [--cli PATH]\n"
    "       tarvek-bench --batch N [--jobs N] [--runs N] [--dir DIR] [--cold] [--sync] [--keep]\n"
    "       tarvek-bench --csv [MiB] [--runs N] [--dir DIR] [--cold] [--sync] [--keep]\n"
    "       tarvek-bench --merge [--runs N] [--dir DIR] [--cold] [--sync] [--keep]\n"
    "\n"
    "Writes a recording of 16 channels at 2000 samples per second with MiB of sample data\n"
    "(512 by default, at most 3999), converts it with tarvek-cli and copies it with read and\n"
    "write in 1 MiB blocks once to check the target and warm up, then N times more (3 by\n"
    "default), alternating which goes first, and prints the medians.\n"
    "\n"
    "  --batch N       instead, N one-minute recordings (8 channels at 1000 per second,\n"
    "                  0.9 MiB each) in one folder, converted by tarvek-cli -r -o into another\n"
    "                  folder, against cp of the same files into another folder\n"
    "  --merge         instead, a 10-minute trial (100 frames per second, 40 points, 16\n"
    "                  channels at 1000 per second, 16-bit integers) and 10-minute recordings\n"
    "                  of 16 channels at 1000 and at 2000 per second, merged by tarvek-cli\n"
    "                  --into, against a copy of a file of the merged file's size\n"
    "  --jobs N        passes -j N to tarvek-cli\n"
    "  --calibrated    passes --calibrated to tarvek-cli; the copy is then of files of the\n"
    "                  target's size, and the target's values are not checked\n"
    "  --csv           instead, tarvek-cli --csv of the recording (calibrated 10 V over 8192\n"
    "                  counts), against cp of a file of the CSV file's size\n"
    "  --dir DIR       where the files go (default: the system's temporary folder)\n"
    "  --cold          drop the recordings from the page cache before each conversion and copy\n"
    "  --sync          also flush the file system after each conversion, for a converter that\n"
    "                  does not put its targets on the disk itself (an older one, with --cli);\n"
    "                  the copy's output is always flushed within its time, as tarvek-cli's is\n"
    "  --keep          keep the recordings, to time other programs on them\n"
    "  --cli PATH      the converter to time (default: the one built beside this program)\n";

// The single large recording.
constexpr int kChannels = 16;
// Also the rate VerifyCsv divides by when it checks each line's time, so the CSV bench always uses
// 2000 per second.
constexpr double kRate = 2000;
// Each recording of a batch: one minute of 8 channels at 1000 per second.
constexpr int kBatchChannels = 8;
constexpr double kBatchRate = 1000;
// 2 bytes x 8 channels x 60000 samples = 960000 bytes, about 0.92 MiB, which gives 60000 samples
// per channel.
constexpr std::uint32_t kBatchDataBytes = 2 * kBatchChannels * 60000;
// One MiB: the buffer of every generated, read and copied file, and the size at which WriteTrial
// writes out its gathered frames.
constexpr std::size_t kBlockBytes = 1 << 20;
// The size is shifted into a 32-bit byte count: 3999 << 20 = 4193255424, which still fits.
constexpr std::uint64_t kMaxMiB = 3999;
// The CSV bench's calibration: 10 V over 8192 counts, as tarvek-mkwdq's.
constexpr double kCsvScale = 10.0 / 8192;
// The divisor that turns byte counts into the MiB and MiB/s figures that are printed.
constexpr double kMiB = 1024.0 * 1024.0;

// Every bit pattern turns up, the two low bits and the sign included, so that a wrong
// decode cannot pass the check.
std::uint16_t SampleWord(std::uint64_t k)
{
    // The product wraps modulo 2^64 and only its top 16 bits are kept, so the same k always gives
    // the same word; the writer and both checkers count k from the first sample, so they agree
    // word for word.
    return static_cast<std::uint16_t>((k * 0x9E3779B97F4A7C15ull) >> 48);
}

// Every error is thrown and reaches the catch in main, which prints it and exits with status 1;
// the folder objects are still destroyed on the way out.
[[noreturn]] void Fail(const std::string& strWhat)
{
    throw std::runtime_error(strWhat);
}

// Reads errno, so it must be called straight after the failing call, before anything else can
// change it.
[[noreturn]] void FailErrno(const std::string& strWhat)
{
    Fail(strWhat + ": " + std::strerror(errno));
}

// Owns one descriptor: the constructor throws rather than leave a bad one, the destructor closes
// it, and copying is deleted so it is closed only once. Temporaries such as CFd(path,
// O_RDONLY).DropFromCache() open, act and close within one statement.
class CFd {
public:
    CFd(const std::string& strPath, int nFlags) : m_strPath(strPath)
    {
        // The mode 0644 applies only when O_CREAT makes a new file; O_CLOEXEC keeps the descriptor
        // out of programs started by execvp in RunChild.
        m_fd = ::open(strPath.c_str(), nFlags | O_CLOEXEC, 0644);
        if (m_fd < 0)
            FailErrno(strPath);
    }
    ~CFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;

    // One read call, repeated only when a signal interrupts it; it may return fewer bytes than
    // asked, and 0 means end of file.
    std::size_t Read(std::uint8_t* p, std::size_t nBytes)
    {
        for (;;) {
            const ssize_t n = ::read(m_fd, p, nBytes);
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                FailErrno(m_strPath);
        }
    }
    // Loops over short reads until exactly nBytes have arrived; end of file before that throws, so
    // callers never see a partial buffer.
    void ReadAll(std::uint8_t* p, std::size_t nBytes)
    {
        while (nBytes > 0) {
            const std::size_t n = Read(p, nBytes);
            if (n == 0)
                Fail(m_strPath + ": ends early");
            p += n;
            nBytes -= n;
        }
    }
    // Keeps writing after a short write and retries after EINTR; any other result of zero or less
    // throws.
    void WriteAll(const std::uint8_t* p, std::size_t nBytes)
    {
        while (nBytes > 0) {
            const ssize_t n = ::write(m_fd, p, nBytes);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                FailErrno(m_strPath);
            p += n;
            nBytes -= static_cast<std::size_t>(n);
        }
    }
    int Get() const { return m_fd; }
    // fdatasync blocks until the file's data is on the disk; Copy calls it inside its timed span.
    void Sync()
    {
        if (::fdatasync(m_fd) != 0)
            FailErrno(m_strPath);
    }
    // Clean pages only: a file is synced before it is dropped.
    void DropFromCache()
    {
        // The advice covers offset 0 with length 0, which means the whole file.
        Sync();
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
    }

private:
    std::string m_strPath;
    int m_fd;
};

// Follows symbolic links, and throws if the file is not there.
std::uint64_t FileSize(const std::string& strPath)
{
    struct stat st;
    if (::stat(strPath.c_str(), &st) != 0)
        FailErrno(strPath);
    return static_cast<std::uint64_t>(st.st_size);
}

// The recording as a data logger leaves it: header, sample words, annotations; each
// channel's values m x counts. The samples are written as they are made, so the
// generator's memory stays small too.
void WriteRecording(const std::string& strPath, int nChannels, double fRate, std::uint32_t nDataBytes,
                    bool bSync, double fScale = 1)
{
    tarvek::test::CWdqBuilder builder;
    // One calibration pair per channel, with fScale first and 0 second; RunCsv passes kCsvScale,
    // the other benches the default 1.
    builder.m_calibration.assign(static_cast<std::size_t>(nChannels), {fScale, 0.0});
    // The channel count is stored in one byte; the benches use 16 and 8.
    builder.m_nChannelByte = static_cast<std::uint8_t>(nChannels);
    // 110 bytes plus 36 per channel plus 2: for 16 channels 110 + 576 + 2 = 688, for 8 channels
    // 398.
    builder.m_nHeaderSize = static_cast<std::uint16_t>(110 + 36 * nChannels + 2);
    // Seconds between samples: 1/2000 = 0.0005 for the single recording.
    builder.m_fInterval = 1.0 / fRate;
    builder.m_nDataBytes = nDataBytes;
    std::vector<std::string> annotations;
    // One annotation per channel, "EMG 1" to "EMG n".
    for (int c = 1; c <= nChannels; ++c)
        annotations.push_back("EMG " + std::to_string(c));
    builder.SetAnnotations(annotations);

    // O_TRUNC empties a file left by an earlier run, so the new file has exactly header, data and
    // annotations.
    CFd file(strPath, O_WRONLY | O_CREAT | O_TRUNC);
    const std::vector<std::uint8_t> header = builder.BuildHeader();
    file.WriteAll(header.data(), header.size());
    std::vector<std::uint8_t> block(kBlockBytes);
    // k runs over the whole data section, not per block, so word k sits at byte 2k of the data;
    // VerifyTarget and CsvValue count k the same way.
    std::uint64_t k = 0;
    for (std::uint64_t nLeft = nDataBytes; nLeft > 0;) {
        // Full 1 MiB blocks, then a shorter last one: 1.5 MiB of data is written as 1048576 then
        // 524288 bytes.
        const std::size_t nBytes = static_cast<std::size_t>(std::min<std::uint64_t>(nLeft, block.size()));
        for (std::size_t i = 0; i < nBytes; i += 2, ++k) {
            const std::uint16_t nWord = SampleWord(k);
            // Little-endian: low byte first, as U16At reads it back.
            block[i] = static_cast<std::uint8_t>(nWord);
            block[i + 1] = static_cast<std::uint8_t>(nWord >> 8);
        }
        file.WriteAll(block.data(), nBytes);
        nLeft -= nBytes;
    }
    // The annotation area goes after the last sample word.
    file.WriteAll(builder.m_annotationArea.data(), builder.m_annotationArea.size());
    // The batch passes false and flushes all its recordings with one syncfs afterwards instead of
    // one fdatasync per file.
    if (bSync)
        file.Sync();
}

// A file of nBytes of no importance, for a copy of the size of a target. bSync: on the
// disk before the timed runs, where its write-back would otherwise land.
void WriteFiller(const std::string& strPath, std::uint64_t nBytes, bool bSync)
{
    // O_TRUNC matters: a longer file left behind would otherwise keep its tail and make the copy
    // larger than nBytes.
    CFd file(strPath, O_WRONLY | O_CREAT | O_TRUNC);
    // Every byte carries the same value; only the size matters to the copy that reads it.
    const std::vector<std::uint8_t> block(kBlockBytes, 0x5A);
    for (std::uint64_t nLeft = nBytes; nLeft > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(nLeft, block.size()));
        file.WriteAll(block.data(), n);
        nLeft -= n;
    }
    if (bSync)
        file.Sync();
}

// The frame layout the converter must choose for this recording, worked out on its own.
struct CLayout {
    // Samples per channel: data bytes / channels / 2.
    std::uint32_t m_nSamples;
    // Samples per channel in one frame.
    std::uint32_t m_nSamplesPerFrame;
    // Whole frames only; samples past the last whole frame are not counted.
    std::uint32_t m_nFrames;
    // Values in one frame: channels x samples per frame.
    std::uint32_t m_nValuesPerFrame;
};

// nSamplesPerFrame: 20 ms of samples, 40 at 2000 per second and 20 at 1000 (both already
// multiples of 10); above 327680 samples per channel the length alone decides.
CLayout ExpectedLayout(int nChannels, std::uint32_t nSamplesPerFrame, std::uint32_t nDataBytes)
{
    CLayout layout{};
    // 512 MiB: 536870912 / 16 / 2 = 16777216 samples per channel; a batch recording: 960000 / 8 /
    // 2 = 60000.
    layout.m_nSamples = nDataBytes / static_cast<std::uint32_t>(nChannels) / 2;
    layout.m_nSamplesPerFrame = nSamplesPerFrame;
    // For 16777216 samples: 16777216 / 32000 + 1 = 525 per frame, 31956 frames, 316 samples left
    // over, V = 16 x 525 = 8400. The frame count then stays below 32000, so it fits the 16-bit
    // field VerifyTarget reads.
    if (layout.m_nSamples > 327680)
        layout.m_nSamplesPerFrame = layout.m_nSamples / 32000 + 1;
    // Integer division drops the partial frame; in a batch recording 60000 / 20 = 3000 frames,
    // with none left over.
    layout.m_nFrames = layout.m_nSamples / layout.m_nSamplesPerFrame;
    layout.m_nValuesPerFrame = static_cast<std::uint32_t>(nChannels) * layout.m_nSamplesPerFrame;
    return layout;
}

std::uint16_t U16At(const std::uint8_t* p)
{
    // Two bytes, low first, into an unsigned 16-bit value; used for header fields and data values
    // alike.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Header words and length, then every value of the data section against the decoded words.
std::uint32_t VerifyTarget(const std::string& strPath, const CLayout& layout)
{
    // Read-only; the file is checked in order: header block, skipped blocks, then the data
    // section.
    CFd file(strPath, O_RDONLY);
    std::uint8_t header[512];
    // The first 512 bytes are read as one header block; a target shorter than that throws "ends
    // early".
    file.ReadAll(header, sizeof header);
    const std::uint32_t nValues = U16At(header + 4);
    const std::uint32_t nFrames = U16At(header + 8);
    const std::uint32_t nDataStart = U16At(header + 16);
    const std::uint32_t nPerFrame = U16At(header + 18);
    // nDataStart below 2 is refused because the skip below reads 512 x (nDataStart - 2) bytes,
    // which would wrap for 0 or 1.
    if (header[1] != 0x50 || nValues != layout.m_nValuesPerFrame || nFrames != layout.m_nFrames ||
        nPerFrame != layout.m_nSamplesPerFrame || nDataStart < 2)
        Fail(strPath + ": the header does not describe the recording's frames");
    // Two bytes per value: for the 512 MiB recording 2 x 8400 x 31956 = 536860800 bytes.
    const std::uint64_t nDataBytes = 2ull * nValues * nFrames;
    // Data starts at byte 512 x (nDataStart - 1), so with nDataStart = 3 it starts at byte 1024
    // and the file must end right after the frames.
    if (FileSize(strPath) != 512ull * (nDataStart - 1) + nDataBytes)
        Fail(strPath + ": its length is not 512 x (data start - 1) + 2 x V x F");

    // The header block is already read, so only nDataStart - 2 more blocks lie before the data:
    // with nDataStart = 3, one block of 512 bytes.
    std::vector<std::uint8_t> skip(512 * (nDataStart - 2));
    file.ReadAll(skip.data(), skip.size());
    std::vector<std::uint8_t> block(kBlockBytes);
    // Target value j is compared with sample word j, so the converter must keep the recording's
    // interleaved order and cut only at the end.
    std::uint64_t k = 0;
    for (std::uint64_t nLeft = nDataBytes; nLeft > 0;) {
        const std::size_t nBytes = static_cast<std::size_t>(std::min<std::uint64_t>(nLeft, block.size()));
        file.ReadAll(block.data(), nBytes);
        for (std::size_t i = 0; i < nBytes; i += 2, ++k) {
            // The word is read as signed and shifted right with its sign kept, which drops its two
            // low bits: 0x0007 becomes 1, 0xFFFF (-1) stays 0xFFFF, 0x8000 (-32768) becomes 0xE000
            // (-8192).
            const auto nExpected = static_cast<std::uint16_t>(static_cast<std::int16_t>(SampleWord(k)) >> 2);
            if (U16At(&block[i]) != nExpected)
                Fail(strPath + ": value " + std::to_string(k) + " is not the decoded sample word");
        }
        nLeft -= nBytes;
    }
    // Returned only so that the caller can print the length formula with its numbers.
    return nDataStart;
}

using CClock = std::chrono::steady_clock;

double SecondsSince(CClock::time_point start)
{
    // Measured on the steady clock, so a change of the wall clock during a run does not affect it.
    return std::chrono::duration<double>(CClock::now() - start).count();
}

// User plus system time, each a timeval of seconds and microseconds.
double CpuSeconds(const struct rusage& usage)
{
    const auto Seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// RUSAGE_SELF: this process only; a child's time comes from wait4 in RunChild.
double OwnCpuSeconds()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

// Wall time decides; the processor time beside it shows how much of a slow run was spent
// waiting for a processor that other work on the machine held.
struct CTiming {
    // Wall time, start to end, including any flush done afterwards.
    double m_fSeconds = 0;
    // The child's CPU time plus this process's own CPU time over the same span; Copy has only its
    // own.
    double m_fCpuSeconds = 0;
    // The child's ru_maxrss as wait4 reports it, in KiB on Linux; 0 for Copy, which runs inside
    // this process.
    long m_nMaxRssKiB = 0;
};

// Runs a program with its output thrown away. What afterwards does (the flush to disk of
// the output) is counted in the time.
CTiming RunChild(const std::vector<std::string>& args, const std::function<void()>& afterwards)
{
    // The pointers point into args' strings, which outlive the exec call.
    std::vector<char*> argv;
    for (const std::string& strArg : args)
        argv.push_back(const_cast<char*>(strArg.c_str()));
    // execvp needs the list to end with a null pointer.
    argv.push_back(nullptr);
    // Both readings are taken before fork, so fork and exec are part of the measured time.
    const double fOwnCpu = OwnCpuSeconds();
    const CClock::time_point start = CClock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        FailErrno("fork");
    // The child sends standard output to /dev/null and keeps standard error, so a converter's
    // error messages still show; if /dev/null cannot be opened, output goes to the terminal.
    if (pid == 0) {
        const int fd = ::open("/dev/null", O_WRONLY);
        if (fd >= 0)
            ::dup2(fd, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        // Reached only if exec failed. _exit skips the exit handlers and stdio flushing this copy
        // of the parent would otherwise run, and status 127 makes the parent report the program as
        // failed.
        std::perror(argv[0]);
        ::_exit(127);
    }
    int nStatus = 0;
    struct rusage usage {};
    // wait4 also gives the resource use of this one child, which is where its CPU time and peak
    // memory come from.
    while (::wait4(pid, &nStatus, 0, &usage) < 0)
        if (errno != EINTR)
            FailErrno("wait4");
    // Death by a signal counts as failure, like a non-zero status, and stops the whole bench.
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        Fail(args[0] + " failed");
    // Called before the clock is read, so its flush is inside the time; its own CPU use shows in
    // OwnCpuSeconds below.
    afterwards();
    return {SecondsSince(start), CpuSeconds(usage) + OwnCpuSeconds() - fOwnCpu, usage.ru_maxrss};
}

// What dd if=SOURCE of=TARGET bs=1M conv=fdatasync does: the copy is on the disk at its
// end, as a target of tarvek-cli is.
CTiming Copy(const std::string& strSource, const std::string& strTarget)
{
    // The buffer is allocated before the clock starts, so its allocation is not timed, while
    // opening both files is.
    std::vector<std::uint8_t> block(kBlockBytes);
    const double fCpu = OwnCpuSeconds();
    const CClock::time_point start = CClock::now();
    CFd source(strSource, O_RDONLY);
    // O_TRUNC, so an old copy does not survive; RunSingle checks the size afterwards anyway.
    CFd target(strTarget, O_WRONLY | O_CREAT | O_TRUNC);
    for (;;) {
        // A return of 0 is end of file; short reads are written out as they come.
        const std::size_t n = source.Read(block.data(), block.size());
        if (n == 0)
            break;
        target.WriteAll(block.data(), n);
    }
    // The flush is inside the time, as the usage text says of the copy.
    target.Sync();
    // The descriptors close after the time is read, as locals are destroyed only once the return
    // value has been built.
    return {SecondsSince(start), OwnCpuSeconds() - fCpu, 0};
}

// Every dirty page of the file system that holds strFolder.
void SyncFileSystem(const std::string& strFolder)
{
    // A directory can be opened read-only just to name its file system; syncfs then writes back
    // every dirty page of that file system, other programs' included.
    CFd folder(strFolder, O_RDONLY | O_DIRECTORY);
    if (::syncfs(folder.Get()) != 0)
        FailErrno(strFolder);
}

// Takes a copy, so sorting does not reorder the caller's runs. Needs at least one value;
// ParseOptions insists on at least one run. {3, 1, 2} gives 2; {4, 1, 3, 2} gives (2 + 3) / 2 =
// 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Smallest and largest value through a format taking two doubles, such as "%.3f-%.3f"; needs a
// non-empty vector, and the result is cut to 63 characters.
std::string Spread(std::vector<double> values, const char* pszFormat)
{
    const auto [pMin, pMax] = std::minmax_element(values.begin(), values.end());
    char sz[64];
    std::snprintf(sz, sizeof sz, pszFormat, *pMin, *pMax);
    return sz;
}

std::string DefaultCli()
{
    // TARVEK_CLI_PATH must be defined when this is compiled; it is not defined here.
    return TARVEK_CLI_PATH;
}

struct COptions {
    // MiB of sample data for the single and CSV benches, 1 to kMaxMiB.
    std::uint64_t m_nMiB = 512;
    // Counted runs; run 0, the warm-up, comes on top.
    int m_nRuns = 3;
    // 0 means no batch; RunBatch runs only for a count above 0.
    int m_nBatch = 0;
    // -1 means no -j; 0 and above are passed on as given.
    int m_nJobs = -1;
    // Read when the options are made, before parsing, so the system's folder is only the default
    // that --dir replaces.
    std::string m_strDir = std::filesystem::temp_directory_path().string();
    bool m_bCold = false;
    bool m_bSync = false;
    bool m_bKeep = false;
    bool m_bCalibrated = false;
    bool m_bCsv = false;
    bool m_bMerge = false;
    std::string m_strCli = DefaultCli();
};

bool ParseOptions(int argc, char** argv, COptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        // A flag that needs a value but comes last falls through to the checks below and is
        // refused as an unknown argument.
        const bool bValue = i + 1 < argc;
        if (strArg == "--runs" && bValue)
            options.m_nRuns = std::atoi(argv[++i]);
        else if (strArg == "--batch" && bValue)
            options.m_nBatch = std::atoi(argv[++i]);
        else if (strArg == "--jobs" && bValue)
            options.m_nJobs = std::atoi(argv[++i]);
        else if (strArg == "--dir" && bValue)
            options.m_strDir = argv[++i];
        else if (strArg == "--cli" && bValue)
            options.m_strCli = argv[++i];
        else if (strArg == "--cold")
            options.m_bCold = true;
        else if (strArg == "--sync")
            options.m_bSync = true;
        else if (strArg == "--keep")
            options.m_bKeep = true;
        else if (strArg == "--calibrated")
            options.m_bCalibrated = true;
        else if (strArg == "--csv")
            options.m_bCsv = true;
        else if (strArg == "--merge")
            options.m_bMerge = true;
        else if (!strArg.empty() && strArg.find_first_not_of("0123456789") == std::string::npos)
            options.m_nMiB = std::strtoull(strArg.c_str(), nullptr, 10);
        else
            return false;
    }
    // --batch 0 passes and means the single bench; --jobs below -1 and --runs below 1 are refused.
    return options.m_nMiB >= 1 && options.m_nMiB <= kMaxMiB && options.m_nRuns >= 1 &&
           options.m_nBatch >= 0 && options.m_nJobs >= -1;
}

void RemoveIfThere(const std::string& strPath)
{
    std::error_code error;
    // The error_code form never throws: a missing path is ignored, and a folder is removed with
    // its contents.
    std::filesystem::remove_all(strPath, error);
}

// tarvek-cli's command line, with the options that are passed on.
std::vector<std::string> CliCommand(const COptions& options, std::vector<std::string> args)
{
    // The order is the converter, then -j N, then --calibrated, then the caller's arguments;
    // RunMerge and RunCsv build their own commands, so neither option reaches them.
    std::vector<std::string> command = {options.m_strCli};
    if (options.m_nJobs >= 0)
        command.insert(command.end(), {"-j", std::to_string(options.m_nJobs)});
    if (options.m_bCalibrated)
        command.push_back("--calibrated");
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// The folder of one bench run, removed afterwards unless it is to be kept.
class CBenchFolder {
public:
    // The process ID in the name keeps two benches in the same --dir apart; an existing folder of
    // that name is reused.
    explicit CBenchFolder(const COptions& options)
        : m_path(std::filesystem::path(options.m_strDir) / ("tarvek-bench-" + std::to_string(::getpid()))),
          m_bKeep(options.m_bKeep)
    {
        // Throws if the folder cannot be made, before any file is written.
        std::filesystem::create_directories(m_path);
    }
    // Each Run function makes its folder first, so this runs last, also when an exception leaves
    // the function.
    ~CBenchFolder()
    {
        std::error_code error;
        // The error_code form keeps the destructor from throwing; with --keep the folder and
        // everything in it stay.
        if (!m_bKeep)
            std::filesystem::remove_all(m_path, error);
    }
    CBenchFolder(const CBenchFolder&) = delete;
    CBenchFolder& operator=(const CBenchFolder&) = delete;

    std::string Path(const std::string& strName) const { return (m_path / strName).string(); }

private:
    std::filesystem::path m_path;
    bool m_bKeep;
};

struct CResults {
    // m_rss has one entry per run, warm-up included; the other vectors have only the counted runs,
    // so they are one shorter.
    std::vector<double> m_convertSeconds, m_convertCpu, m_copySeconds, m_copyCpu, m_ratios, m_rss;

    void Add(int nRun, const CTiming& conversion, const CTiming& copy)
    {
        // KiB to MiB: 24576 KiB gives 24.0.
        m_rss.push_back(static_cast<double>(conversion.m_nMaxRssKiB) / 1024);
        if (nRun == 0)
            return;
        m_convertSeconds.push_back(conversion.m_fSeconds);
        m_convertCpu.push_back(conversion.m_fCpuSeconds);
        m_copySeconds.push_back(copy.m_fSeconds);
        m_copyCpu.push_back(copy.m_fCpuSeconds);
        // A ratio per run; PrintRatio takes the median of these, which is not always the ratio of
        // the medians.
        m_ratios.push_back(conversion.m_fSeconds / copy.m_fSeconds);
    }
    // Takes in the warm-up's figure too.
    double PeakRss() const { return *std::max_element(m_rss.begin(), m_rss.end()); }
};

// Times the conversion and the copy options.m_nRuns + 1 times and prints a row for each
// run. Run 0 checks the output and warms up what the first run alone would pay for (the
// page cache and the memory behind it); it is not counted. Alternating the order keeps a
// slow spell of the machine off one side only.
CResults TimeInTurns(const COptions& options, const std::function<CTiming(int nRun)>& convert,
                     const std::function<CTiming()>& copy,
                     const std::function<void(int nRun, const CTiming& conversion, const CTiming& copy,
                                              double fRss)>& printRow)
{
    CResults results;
    // Runs 0 to m_nRuns inclusive: with --runs 3, four rounds, three of them counted.
    for (int nRun = 0; nRun <= options.m_nRuns; ++nRun) {
        CTiming conversion, copied;
        for (int nStep = 0; nStep < 2; ++nStep) {
            // Even runs convert first and odd runs copy first: run 0 converts first, so what its
            // conversion sets up (a filler or the copy size) is in place before its copy.
            if ((nStep == 0) == (nRun % 2 == 0))
                conversion = convert(nRun);
            else
                copied = copy();
        }
        // Add comes first because printRow is given m_rss.back(), the figure just added.
        results.Add(nRun, conversion, copied);
        printRow(nRun, conversion, copied, results.m_rss.back());
        // The row callbacks print without a newline; this ends the row and marks the warm-up.
        std::printf("%s\n", nRun == 0 ? "  (warm-up, not counted)" : "");
        // Flushed so that each row appears as soon as its run ends, also when output goes to a
        // file or pipe.
        std::fflush(stdout);
    }
    return results;
}

void PrintRatio(const CResults& results, double fGoal, const char* pszWhat = "conversion")
{
    // Compared with fGoal at or below it: 1.25 for the single bench, 2 for the merge, 1 or 1.5 for
    // a batch, 3 for the CSV export.
    const double fRatio = Median(results.m_ratios);
    std::printf("time of %s / time of copy: %.2f (median; spread %s), goal at most %g: %s\n", pszWhat, fRatio,
                Spread(results.m_ratios, "%.2f-%.2f").c_str(), fGoal, fRatio <= fGoal ? "met" : "missed");
}

void PrintPreamble(const COptions& options)
{
    std::printf("page cache: %s; output flushed to disk within the time: the copy's; the conversion's by "
                "the converter%s\n",
                options.m_bCold ? "cold (recordings dropped before each step)" : "warm",
                options.m_bSync ? ", and by syncfs after it" : "");
    // Taken after the input files were made, so the figure includes the generator's buffers.
    struct rusage self {};
    ::getrusage(RUSAGE_SELF, &self);
    std::printf("this program's own peak resident memory (a floor for the child's figure): %.1f MiB\n\n",
                static_cast<double>(self.ru_maxrss) / 1024);
}

int RunSingle(const COptions& options)
{
    const CBenchFolder folder(options);
    const std::string strSource = folder.Path("recording.wdq");
    const std::string strTarget = folder.Path("recording.c3d");
    const std::string strCopy = folder.Path("copy.wdq");
    // The calibrated target is larger than the source: the copy is then of a file of its size.
    const std::string strFiller = folder.Path("target-size.bin");
    // Replaced by the filler in run 0 with --calibrated; the copy lambda reads it through its
    // reference capture.
    std::string strCopySource = strSource;

    // 512 << 20 = 536870912 bytes.
    const auto nDataBytes = static_cast<std::uint32_t>(options.m_nMiB << 20);
    // 40 samples per frame unless the recording is past 327680 samples per channel: 1 MiB gives
    // 32768 samples and 819 frames of 40, 512 MiB gives frames of 525.
    const CLayout layout = ExpectedLayout(kChannels, 40, nDataBytes);
    std::printf("recording: %llu MiB of samples, %d channels at %g per second, %u samples per channel\n",
                static_cast<unsigned long long>(options.m_nMiB), kChannels, kRate, layout.m_nSamples);
    // Synced, so its write-back does not fall into the timed runs.
    WriteRecording(strSource, kChannels, kRate, nDataBytes, true);
    const std::uint64_t nSourceBytes = FileSize(strSource);
    std::uint64_t nCopyBytes = nSourceBytes;
    // The conversion's MiB/s is taken over the source file's size, header and annotations
    // included.
    const double fSourceMiB = static_cast<double>(nSourceBytes) / kMiB;
    std::printf("file:      %s, %llu bytes\n", strSource.c_str(),
                static_cast<unsigned long long>(nSourceBytes));
    PrintPreamble(options);

    std::printf("run  convert s  (cpu s)  MiB/s   copy s  (cpu s)  MiB/s   ratio  peak RSS MiB\n");
    const auto Convert = [&](int nRun) {
        // The temporary opens, flushes, drops and closes the recording within this statement.
        if (options.m_bCold)
            CFd(strSource, O_RDONLY).DropFromCache();
        // Only the recording is passed; the target is looked for as recording.c3d in the same
        // folder.
        const CTiming conversion = RunChild(CliCommand(options, {strSource}), [&] {
            // --sync flushes only the target file, inside the conversion's time.
            if (options.m_bSync)
                CFd(strTarget, O_RDONLY).Sync();
        });
        if (nRun == 0 && options.m_bCalibrated) {
            // Done once, in run 0; every later copy reads the filler, which is synced so its
            // write-back stays out of the timed runs.
            nCopyBytes = FileSize(strTarget);
            WriteFiller(strFiller, nCopyBytes, true);
            strCopySource = strFiller;
            std::printf("     target: %llu bytes (calibrated; its values are not checked); the copy is "
                        "of a file of that size\n",
                        static_cast<unsigned long long>(nCopyBytes));
        } else if (nRun == 0) {
            // Only run 0 is checked; the check is outside the measured time, which RunChild has
            // already taken.
            const std::uint32_t nDataStart = VerifyTarget(strTarget, layout);
            std::printf("     target: %u frames of %u samples per channel, V = %u; %llu bytes = "
                        "512 x (%u - 1) + 2 x %u x %u; every value checked\n",
                        layout.m_nFrames, layout.m_nSamplesPerFrame, layout.m_nValuesPerFrame,
                        static_cast<unsigned long long>(FileSize(strTarget)), nDataStart,
                        layout.m_nValuesPerFrame, layout.m_nFrames);
        }
        // Each run writes a new target instead of over the last one, and the disk holds only one
        // at a time.
        RemoveIfThere(strTarget);
        return conversion;
    };
    const auto CopyOnce = [&] {
        // Drops the file the copy actually reads, the filler when calibrated.
        if (options.m_bCold)
            CFd(strCopySource, O_RDONLY).DropFromCache();
        const CTiming copy = Copy(strCopySource, strCopy);
        // A copy shorter or longer than the file it copies stops the bench.
        if (FileSize(strCopy) != nCopyBytes)
            Fail(strCopy + ": the copy is not whole");
        RemoveIfThere(strCopy);
        return copy;
    };
    const CResults results =
        TimeInTurns(options, Convert, CopyOnce,
                    [&](int nRun, const CTiming& conversion, const CTiming& copy, double fRss) {
                        // The copy's MiB/s uses nCopyBytes, which with --calibrated is the
                        // target's size, not the recording's.
                        std::printf("%-3d  %9.3f  (%5.3f)  %5.0f  %7.3f  (%5.3f)  %5.0f  %5.2f  %12.1f", nRun,
                                    conversion.m_fSeconds, conversion.m_fCpuSeconds,
                                    fSourceMiB / conversion.m_fSeconds, copy.m_fSeconds, copy.m_fCpuSeconds,
                                    static_cast<double>(nCopyBytes) / kMiB / copy.m_fSeconds,
                                    conversion.m_fSeconds / copy.m_fSeconds, fRss);
                    });

    // Medians of the counted runs only; the warm-up is left out.
    const double fConvert = Median(results.m_convertSeconds);
    const double fCopy = Median(results.m_copySeconds);
    const double fRss = results.PeakRss();
    std::printf("\nmedian of %d: conversion %.0f MiB/s (%.3f s, spread %s; cpu %.3f s), copy %.0f MiB/s "
                "(%.3f s, spread %s; cpu %.3f s)\n",
                options.m_nRuns, fSourceMiB / fConvert, fConvert,
                Spread(results.m_convertSeconds, "%.3f-%.3f").c_str(), Median(results.m_convertCpu),
                static_cast<double>(nCopyBytes) / kMiB / fCopy, fCopy,
                Spread(results.m_copySeconds, "%.3f-%.3f").c_str(), Median(results.m_copyCpu));
    PrintRatio(results, 1.25);
    // The goal is 32 MiB, judged on the highest figure of any run, warm-up included.
    std::printf(
        "peak resident memory of the conversion: %.1f MiB (highest of all runs), goal at most 32: %s\n", fRss,
        fRss <= 32 ? "met" : "missed");
    if (options.m_bKeep)
        std::printf("the recording stays: %s\n", strSource.c_str());
    return 0;
}

// The trial of the merge benchmark: 40 points that move and 16 channels of 16-bit integers,
// its frames written as they are made.
void WriteTrial(const std::string& strPath, std::uint16_t nFrames, int nPoints, int nChannels, int nPerFrame,
                float fFrameRate)
{
    // The whole parameter section is built in memory; only the frames are streamed.
    tarvek::test::CC3dBuilder builder;
    builder.m_nPoints = static_cast<std::uint16_t>(nPoints);
    // Values per frame for all channels: 16 x 10 = 160.
    builder.m_nAnalogPerFrame = static_cast<std::uint16_t>(nChannels * nPerFrame);
    // 16 bits: at most 65535 frames; the bench uses 60000.
    builder.m_nLastFrame = nFrames;
    builder.m_nSamplesPerFrame = static_cast<std::uint16_t>(nPerFrame);
    builder.m_fScale = 0.1f;
    builder.m_fFrameRate = fFrameRate;
    std::vector<std::string> pointLabels, labels;
    for (int p = 1; p <= nPoints; ++p)
        pointLabels.push_back("M" + std::to_string(p));
    for (int c = 1; c <= nChannels; ++c)
        labels.push_back("A" + std::to_string(c));
    // The parameters below name these groups by the numbers 1 and 2.
    builder.AddGroup("POINT", -1);
    builder.AddGroup("ANALOG", -2);
    builder.AddInt16s(1, "USED", {nPoints});
    builder.AddFloats(1, "SCALE", {0.1f});
    builder.AddFloats(1, "RATE", {fFrameRate});
    builder.AddStrings(1, "LABELS", pointLabels);
    builder.AddStrings(1, "UNITS", {"mm"});
    builder.AddInt16s(2, "USED", {nChannels});
    builder.AddStrings(2, "LABELS", labels);
    builder.AddFloats(2, "SCALE", std::vector<float>(static_cast<std::size_t>(nChannels), 0.01f));
    builder.AddInt16s(2, "OFFSET", std::vector<int>(static_cast<std::size_t>(nChannels), 0));
    builder.AddFloats(2, "GEN_SCALE", {1.0f});
    // Frame rate times samples per frame: 100 x 10 = 1000 per second.
    builder.AddFloats(2, "RATE", {fFrameRate * static_cast<float>(nPerFrame)});
    CFd file(strPath, O_WRONLY | O_CREAT | O_TRUNC);
    const std::vector<std::uint8_t> sections = builder.Build();
    file.WriteAll(sections.data(), sections.size());
    // Frames gather here and are written once past 1 MiB, so memory stays near 1 MiB plus one
    // frame.
    std::vector<std::uint8_t> block;
    std::uint64_t k = 0;
    for (std::uint32_t f = 0; f < nFrames; ++f) {
        // Four words per point, 160 for 40 points: the fourth of each is the same constant, the
        // others (k x 7) masked below 16384; k runs on through points and samples alike.
        for (int n = 0; n < 4 * nPoints; ++n, ++k)
            tarvek::test::CC3dBuilder::PutU16(
                block, static_cast<std::uint16_t>(n % 4 == 3 ? 0x0102 : (k * 7) & 0x3FFF));
        // 16 x 10 = 160 sample words per frame, so a frame is (160 + 160) x 2 = 640 bytes and
        // 60000 frames are 38400000 bytes.
        for (int n = 0; n < nChannels * nPerFrame; ++n, ++k)
            tarvek::test::CC3dBuilder::PutU16(block, SampleWord(k));
        // The last frame writes out whatever is left, however small.
        if (block.size() >= kBlockBytes || f + 1 == nFrames) {
            file.WriteAll(block.data(), block.size());
            block.clear();
        }
    }
    // Always synced, so the trial is on the disk before any timed run.
    file.Sync();
}

int RunMerge(const COptions& options)
{
    const CBenchFolder folder(options);
    const std::string strTrial = folder.Path("trial.c3d");
    const std::string strOutput = folder.Path("merged");
    const std::string strCopy = folder.Path("copy.bin");
    const std::string strFiller = folder.Path("merged-size.bin");
    // 60000 frames at 100 per second: 600 s, the length of both recordings.
    constexpr std::uint16_t kTrialFrames = 60000;
    WriteTrial(strTrial, kTrialFrames, 40, 16, 10, 100);
    std::printf("trial: %s, %llu bytes: %u frames at 100 per second, 40 points, 16 channels at 1000 per "
                "second (16-bit integers)\n",
                strTrial.c_str(), static_cast<unsigned long long>(FileSize(strTrial)), kTrialFrames);
    PrintPreamble(options);
    // Two passes: 1000 per second matches the trial's analog rate, and 2000 per second is twice
    // it.
    for (const double fRate : {1000.0, 2000.0}) {
        const std::string strName = fRate == 1000.0 ? "equal" : "faster";
        const std::string strSource = folder.Path(strName + ".wdq");
        // The merged file is expected in the output folder under the recording's name.
        const std::string strTarget = strOutput + "/" + strName + ".c3d";
        // 2 bytes x 16 channels x 600 s x rate: 19200000 bytes at 1000, 38400000 at 2000.
        const auto nDataBytes = static_cast<std::uint32_t>(2 * kChannels * 600 * fRate);
        WriteRecording(strSource, kChannels, fRate, nDataBytes, true);
        std::printf("recording: %s, %llu bytes: %d channels at %g per second for 600 s (%s)\n",
                    strSource.c_str(), static_cast<unsigned long long>(FileSize(strSource)), kChannels, fRate,
                    fRate == 1000.0 ? "equal rates: copied" : "resampled to 1000 per second");
        // Set by run 0's merge, which goes first, before run 0's copy reads the filler.
        std::uint64_t nCopyBytes = 0;
        std::printf("run  merge s  (cpu s)   copy s  (cpu s)   ratio  peak RSS MiB\n");
        const auto Merge = [&](int nRun) {
            if (options.m_bCold) {
                CFd(strSource, O_RDONLY).DropFromCache();
                CFd(strTrial, O_RDONLY).DropFromCache();
            }
            const CTiming merge =
                RunChild({options.m_strCli, "-q", "--into", strTrial, "-o", strOutput, strSource}, [&] {
                    if (options.m_bSync)
                        CFd(strTarget, O_RDONLY).Sync();
                });
            if (nRun == 0) {
                nCopyBytes = FileSize(strTarget);
                WriteFiller(strFiller, nCopyBytes, true);
                std::printf("     merged file: %llu bytes; the copy is of a file of that size\n",
                            static_cast<unsigned long long>(nCopyBytes));
            }
            // Only the merged file is removed; the output folder stays for the next run.
            RemoveIfThere(strTarget);
            return merge;
        };
        const auto CopyOnce = [&] {
            if (options.m_bCold)
                CFd(strFiller, O_RDONLY).DropFromCache();
            // Here the copy's size is not checked.
            const CTiming copy = Copy(strFiller, strCopy);
            RemoveIfThere(strCopy);
            return copy;
        };
        const CResults results = TimeInTurns(
            options, Merge, CopyOnce, [&](int nRun, const CTiming& merge, const CTiming& copy, double fRss) {
                std::printf("%-3d  %7.3f  (%5.3f)  %7.3f  (%5.3f)  %5.2f  %12.1f", nRun, merge.m_fSeconds,
                            merge.m_fCpuSeconds, copy.m_fSeconds, copy.m_fCpuSeconds,
                            merge.m_fSeconds / copy.m_fSeconds, fRss);
            });
        std::printf("\nmedian of %d: merge %.3f s (spread %s; cpu %.3f s), copy %.3f s (spread %s)\n",
                    options.m_nRuns, Median(results.m_convertSeconds),
                    Spread(results.m_convertSeconds, "%.3f-%.3f").c_str(), Median(results.m_convertCpu),
                    Median(results.m_copySeconds), Spread(results.m_copySeconds, "%.3f-%.3f").c_str());
        PrintRatio(results, 2.0);
        std::printf(
            "peak resident memory of the merge: %.1f MiB (highest of all runs), goal at most 64: %s\n\n",
            results.PeakRss(), results.PeakRss() <= 64 ? "met" : "missed");
        // The next pass makes its own filler of its own merged size.
        RemoveIfThere(strFiller);
        // The trial stays for the second pass; the folder removes it at the end unless --keep is
        // given.
        if (!options.m_bKeep)
            RemoveIfThere(strSource);
    }
    return 0;
}

int RunBatch(const COptions& options)
{
    const CBenchFolder folder(options);
    const std::string strRecordings = folder.Path("recordings");
    const std::string strOutput = folder.Path("converted");
    const std::string strCopies = folder.Path("copies");
    const std::string strFillers = folder.Path("target-size");
    std::filesystem::create_directories(strRecordings);
    // At least 1, as RunBatch runs only for --batch above 0; sources.front() and names.front()
    // depend on it.
    const auto nFiles = static_cast<std::size_t>(options.m_nBatch);

    std::vector<std::string> names, sources;
    for (std::size_t i = 0; i < nFiles; ++i) {
        char szName[32];
        // Five digits, zero-padded: trial-00001, trial-00002, and so on.
        std::snprintf(szName, sizeof szName, "trial-%05zu", i + 1);
        names.push_back(szName);
        sources.push_back(strRecordings + "/" + szName + ".wdq");
        WriteRecording(sources.back(), kBatchChannels, kBatchRate, kBatchDataBytes, false);
    }
    // One syncfs covers every recording, which were written unsynced.
    SyncFileSystem(strRecordings);
    // Every recording has the same size, so the first one's stands for all.
    const std::uint64_t nSourceBytes = FileSize(sources.front());
    std::vector<std::string> copySources = sources;
    std::uint64_t nCopyBytes = nSourceBytes;
    // 60000 samples per channel, within 327680, so frames of 20 and 3000 of them.
    const CLayout layout = ExpectedLayout(kBatchChannels, 20, kBatchDataBytes);
    std::printf("recordings: %zu in %s, each %llu bytes: %d channels at %g per second for 60 s\n", nFiles,
                strRecordings.c_str(), static_cast<unsigned long long>(nSourceBytes), kBatchChannels,
                kBatchRate);
    // The temporary string of the -j text lives until the end of this statement, so its c_str
    // stays valid while printf runs.
    std::printf("conversion: %s -r -o DIR%s%s RECORDINGS; copy: cp RECORDING... DIR, then syncfs\n",
                options.m_strCli.c_str(),
                options.m_nJobs >= 0 ? (" -j " + std::to_string(options.m_nJobs)).c_str() : "",
                options.m_bCalibrated ? " --calibrated" : "");
    PrintPreamble(options);

    const auto DropFromCache = [](const std::vector<std::string>& files) {
        for (const std::string& strFile : files)
            CFd(strFile, O_RDONLY).DropFromCache();
    };
    std::printf("run  convert s  (cpu s)  ms/file   copy s  (cpu s)  ms/file   ratio  peak RSS MiB\n");
    const auto Convert = [&](int nRun) {
        if (options.m_bCold)
            DropFromCache(sources);
        // The whole folder in one call, with -r and -o, so the converter's start-up is paid once
        // per run.
        const CTiming conversion = RunChild(CliCommand(options, {"-r", "-o", strOutput, strRecordings}), [&] {
            // --sync flushes the output's whole file system.
            if (options.m_bSync)
                SyncFileSystem(strOutput);
        });
        if (nRun == 0 && options.m_bCalibrated) {
            // The first target's size stands for all; fillers of that size replace the recordings
            // as the copy's sources.
            nCopyBytes = FileSize(strOutput + "/" + names.front() + ".c3d");
            std::filesystem::create_directories(strFillers);
            copySources.clear();
            for (const std::string& strName : names) {
                copySources.push_back(strFillers + "/" + strName + ".bin");
                // Written unsynced, then flushed together by the syncfs below.
                WriteFiller(copySources.back(), nCopyBytes, false);
            }
            SyncFileSystem(strFillers);
            std::printf("     targets: %llu bytes each (calibrated; their values are not checked); the "
                        "copy is of files of that size\n",
                        static_cast<unsigned long long>(nCopyBytes));
        } else if (nRun == 0) {
            // Each recording's target is looked for by name in the output folder and checked
            // whole.
            for (const std::string& strName : names)
                VerifyTarget(strOutput + "/" + strName + ".c3d", layout);
            std::printf("     targets: %zu, each %u frames of %u samples per channel; every value checked\n",
                        nFiles, layout.m_nFrames, layout.m_nSamplesPerFrame);
        }
        // The whole output folder goes, so each run starts without it.
        RemoveIfThere(strOutput);
        return conversion;
    };
    const auto CopyAll = [&] {
        if (options.m_bCold)
            DropFromCache(copySources);
        std::filesystem::create_directories(strCopies);
        // One cp process for all files, like the one converter call.
        std::vector<std::string> command = {"cp"};
        command.insert(command.end(), copySources.begin(), copySources.end());
        command.push_back(strCopies);
        // The copy is always flushed within its time, whatever --sync says.
        const CTiming copy = RunChild(command, [&] { SyncFileSystem(strCopies); });
        RemoveIfThere(strCopies);
        return copy;
    };
    // For the milliseconds-per-file figures.
    const double fFiles = static_cast<double>(nFiles);
    const CResults results = TimeInTurns(
        options, Convert, CopyAll,
        [&](int nRun, const CTiming& conversion, const CTiming& copy, double fRss) {
            std::printf("%-3d  %9.3f  (%5.3f)  %7.3f  %7.3f  (%5.3f)  %7.3f  %5.2f  %12.1f", nRun,
                        conversion.m_fSeconds, conversion.m_fCpuSeconds,
                        1000 * conversion.m_fSeconds / fFiles, copy.m_fSeconds, copy.m_fCpuSeconds,
                        1000 * copy.m_fSeconds / fFiles, conversion.m_fSeconds / copy.m_fSeconds, fRss);
        });

    const double fConvert = Median(results.m_convertSeconds);
    const double fCopy = Median(results.m_copySeconds);
    // -j 0 or -j 2 and above give a goal of 1; no -j or -j 1 gives 1.5.
    const double fGoal = options.m_nJobs >= 2 || options.m_nJobs == 0 ? 1.0 : 1.5;
    std::printf("\nmedian of %d: conversion %.3f s (%.3f ms per file, spread %s; cpu %.3f s), copy %.3f s "
                "(%.3f ms per file, spread %s; cpu %.3f s)\n",
                options.m_nRuns, fConvert, 1000 * fConvert / fFiles,
                Spread(results.m_convertSeconds, "%.3f-%.3f").c_str(), Median(results.m_convertCpu), fCopy,
                1000 * fCopy / fFiles, Spread(results.m_copySeconds, "%.3f-%.3f").c_str(),
                Median(results.m_copyCpu));
    PrintRatio(results, fGoal);
    std::printf("peak resident memory of the conversion: %.1f MiB (highest of all runs)\n",
                results.PeakRss());
    if (options.m_bKeep)
        std::printf("the recordings stay: %s\n", strRecordings.c_str());
    return 0;
}

// The value of sample k of the CSV bench's recording, as the calibrated layout computes it.
float CsvValue(std::uint64_t k)
{
    // As in VerifyTarget: signed, low two bits shifted off, sign kept; 0x7FFF gives 8191, then
    // 8191 x 10 / 8192 is about 9.9988.
    const auto nCounts = static_cast<std::int16_t>(static_cast<std::int16_t>(SampleWord(k)) >> 2);
    return static_cast<float>(kCsvScale * nCounts);
}

// The header lines, the number of lines and every value of every 997th line and of the last.
void VerifyCsv(const std::string& strPath, std::uint64_t nInstants)
{
    // Read as text line by line; a file that cannot be opened throws.
    std::FILE* pFile = std::fopen(strPath.c_str(), "r");
    if (!pFile)
        FailErrno(strPath);
    // Each call of fgets below reads at most 64 KiB and is counted as a line.
    std::vector<char> line(64 * 1024);
    std::uint64_t nLine = 0;
    const auto Check = [&](std::uint64_t nInstant) {
        const char* p = line.data();
        char* pEnd;
        // The time must parse to exactly nInstant / 2000: instant 3 gives 0.0015.
        const double fTime = std::strtod(p, &pEnd);
        if (fTime != static_cast<double>(nInstant) / kRate)
            Fail(strPath + ": the time of line " + std::to_string(nLine) + " is not " +
                 std::to_string(nInstant) + " / rate");
        // Each channel's cell must follow a comma; strtof must come back with the exact float
        // CsvValue makes.
        for (int c = 0; c < kChannels; ++c) {
            if (*pEnd != ',')
                Fail(strPath + ": line " + std::to_string(nLine) + " has too few cells");
            p = pEnd + 1;
            const float fValue = std::strtof(p, &pEnd);
            // Samples are interleaved by channel, so channel c of instant i is sample word i x 16
            // + c.
            if (fValue != CsvValue(nInstant * kChannels + static_cast<std::uint64_t>(c)))
                Fail(strPath + ": value " + std::to_string(c) + " of line " + std::to_string(nLine) +
                     " is not the calibrated sample");
        }
        // After the last cell only a newline may follow, so a final line without one fails.
        if (*pEnd != '\n')
            Fail(strPath + ": line " + std::to_string(nLine) + " has too many cells");
    };
    while (std::fgets(line.data(), static_cast<int>(line.size()), pFile)) {
        ++nLine;
        // The first 17 characters: the time column and the first two channel names.
        if (nLine == 1 && std::strncmp(line.data(), "time,CH001,CH002,", 17) != 0)
            Fail(strPath + ": the first line does not name the time and the channels");
        // The first 6 characters: seconds, then volts for the first two channels.
        if (nLine == 2 && std::strncmp(line.data(), "s,V,V,", 6) != 0)
            Fail(strPath + ": the second line does not give the units");
        if (nLine > 2 && ((nLine - 3) % 997 == 0 || nLine == nInstants + 2))
            Check(nLine - 3);
    }
    std::fclose(pFile);
    // Two header lines plus one line per instant, no more and no fewer.
    if (nLine != nInstants + 2)
        Fail(strPath + ": " + std::to_string(nLine) + " lines, not " + std::to_string(nInstants + 2));
}

int RunCsv(const COptions& options)
{
    const CBenchFolder folder(options);
    const std::string strSource = folder.Path("recording.wdq");
    const std::string strTarget = folder.Path("recording.csv");
    const std::string strCopySource = folder.Path("csv-size.bin");
    const std::string strCopy = folder.Path("copy.bin");

    // Same size rule as the single bench: 512 MiB becomes 536870912 bytes.
    const auto nDataBytes = static_cast<std::uint32_t>(options.m_nMiB << 20);
    const CLayout layout = ExpectedLayout(kChannels, 40, nDataBytes);
    // What the calibrated layout holds: the instants of the whole frames.
    const std::uint64_t nInstants = static_cast<std::uint64_t>(layout.m_nFrames) * layout.m_nSamplesPerFrame;
    std::printf("recording: %llu MiB of samples, %d channels at %g per second, %u samples per channel\n",
                static_cast<unsigned long long>(options.m_nMiB), kChannels, kRate, layout.m_nSamples);
    // Calibrated 10 V over 8192 counts, so the export's values are volts.
    WriteRecording(strSource, kChannels, kRate, nDataBytes, true, kCsvScale);
    // The export's speed is given in MiB of samples, the recording's size, per second.
    const double fSourceMiB = static_cast<double>(FileSize(strSource)) / kMiB;
    // Set by run 0's export, which runs before run 0's copy.
    std::uint64_t nCsvBytes = 0;
    std::printf("export: %s --csv RECORDING; copy: cp FILE COPY, FILE of the CSV file's size\n",
                options.m_strCli.c_str());
    PrintPreamble(options);

    std::printf("run  export s  (cpu s)  MiB/s   cp s     (cpu s)  MiB/s   ratio  peak RSS MiB\n");
    const auto Export = [&](int nRun) {
        if (options.m_bCold)
            CFd(strSource, O_RDONLY).DropFromCache();
        // The CSV file is expected as recording.csv beside the recording; -j and --calibrated are
        // not passed.
        const CTiming timing = RunChild({options.m_strCli, "--csv", "-q", strSource}, [&] {
            if (options.m_bSync)
                CFd(strTarget, O_RDONLY).Sync();
        });
        if (nRun == 0) {
            nCsvBytes = FileSize(strTarget);
            // Checked once; the check is outside the measured time.
            VerifyCsv(strTarget, nInstants);
            // The copy is of a file of the same size, made once and on the disk before the timed runs.
            WriteFiller(strCopySource, nCsvBytes, true);
            std::printf("     CSV file: %llu bytes, %llu lines of samples; every 997th line checked\n",
                        static_cast<unsigned long long>(nCsvBytes),
                        static_cast<unsigned long long>(nInstants));
        }
        // Each run writes the CSV file anew.
        RemoveIfThere(strTarget);
        return timing;
    };
    const auto CopyOnce = [&] {
        if (options.m_bCold)
            CFd(strCopySource, O_RDONLY).DropFromCache();
        // The copy here is a cp process, flushed only with --sync, as the export is.
        const CTiming copy = RunChild({"cp", strCopySource, strCopy}, [&] {
            if (options.m_bSync)
                CFd(strCopy, O_RDONLY).Sync();
        });
        RemoveIfThere(strCopy);
        return copy;
    };
    const CResults results = TimeInTurns(
        options, Export, CopyOnce, [&](int nRun, const CTiming& exported, const CTiming& copy, double fRss) {
            // Both MiB/s columns use the CSV file's size.
            std::printf("%-3d  %8.3f  (%5.3f)  %5.0f  %7.3f  (%5.3f)  %5.0f  %5.2f  %12.1f", nRun,
                        exported.m_fSeconds, exported.m_fCpuSeconds,
                        static_cast<double>(nCsvBytes) / kMiB / exported.m_fSeconds, copy.m_fSeconds,
                        copy.m_fCpuSeconds, static_cast<double>(nCsvBytes) / kMiB / copy.m_fSeconds,
                        exported.m_fSeconds / copy.m_fSeconds, fRss);
        });

    const double fExport = Median(results.m_convertSeconds);
    const double fCopy = Median(results.m_copySeconds);
    std::printf("\nmedian of %d: export %.3f s (%.0f MiB of samples/s, spread %s; cpu %.3f s), cp %.3f s "
                "(spread %s; cpu %.3f s)\n",
                options.m_nRuns, fExport, fSourceMiB / fExport,
                Spread(results.m_convertSeconds, "%.3f-%.3f").c_str(), Median(results.m_convertCpu), fCopy,
                Spread(results.m_copySeconds, "%.3f-%.3f").c_str(), Median(results.m_copyCpu));
    // The goal here is 3.
    PrintRatio(results, 3.0, "export");
    std::printf("peak resident memory of the export: %.1f MiB (highest of all runs)\n", results.PeakRss());
    if (options.m_bKeep)
        std::printf("the recording stays: %s\n", strSource.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // --help is recognised only as the single argument; elsewhere it is refused like any unknown
    // argument.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    COptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        // Status 2 for a bad command line, 1 for a failed run.
        return 2;
    }
    try {
        // --csv wins over --merge, and both over --batch; with none of them the single bench runs.
        if (options.m_bCsv)
            return RunCsv(options);
        if (options.m_bMerge)
            return RunMerge(options);
        return options.m_nBatch > 0 ? RunBatch(options) : RunSingle(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvek-bench: %s\n", error.what());
        return 1;
    }
}
