// tarvek-read-bench: how fast the library's C3D reader decodes a file against reading
// its bytes alone. Both read the whole file through the same file layer in chunks of
// 1 MiB, one after the other, in several runs; the first run warms the page cache and is
// not counted. The reader's runs hand every chunk of values to a checksum, so that
// nothing it decodes can be left out.

#include "c3d/CC3dReader.h"
#include "engine/CFileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tarvek;

namespace {

const char* const kUsage =
    "Usage: tarvek-read-bench FILE.c3d [--runs N] [--chunk BYTES]\n"
    "Reads FILE.c3d with the library's C3D reader (the computed analog values; and every part:\n"
    "points, stored and computed values) and reads its bytes alone, in chunks of 1 MiB, in turns,\n"
    "N times each (default 9) after one uncounted run, and prints the medians and their ratios.\n"
    "--chunk sets the bytes of the file the reader decodes at a time (default 1 MiB).\n";

using CClock = std::chrono::steady_clock;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::unique_ptr<CFile> Open(const std::string& strPath)
{
    std::unique_ptr<CFile> pFile = GetDiskFileSystem().OpenRead(strPath);
    if (!pFile) {
        std::fprintf(stderr, "tarvek-read-bench: cannot open %s\n", strPath.c_str());
        std::exit(1);
    }
    return pFile;
}

// Seconds to read the file's bytes; their sum goes to nSum.
double ReadBytes(const std::string& strPath, std::uint64_t& nSum)
{
    const auto start = CClock::now();
    std::unique_ptr<CFile> pFile = Open(strPath);
    std::vector<std::uint8_t> buffer(CC3dReader::kChunkBytes);
    for (;;) {
        const std::size_t nGot = pFile->Read(buffer.data(), buffer.size());
        if (nGot == 0)
            break;
        nSum += buffer[nGot - 1];
    }
    return std::chrono::duration<double>(CClock::now() - start).count();
}

// Seconds to open the file and decode the parts asked for; a checksum goes to fSum.
std::size_t g_nChunkBytes = CC3dReader::kChunkBytes;

double ReadC3d(const std::string& strPath, unsigned nParts, double& fSum)
{
    const auto start = CClock::now();
    std::unique_ptr<CFile> pFile = Open(strPath);
    CC3dReader reader(*pFile);
    std::string strError = reader.Open();
    if (strError.empty())
        strError = reader.ReadAll(
            [&](const CC3dFrames& frames) {
                for (const std::vector<float>* pValues :
                     {&frames.m_values, &frames.m_stored, &frames.m_points})
                    if (!pValues->empty())
                        fSum += (*pValues)[pValues->size() / 2] + pValues->back();
                return true;
            },
            nParts, g_nChunkBytes);
    if (!strError.empty()) {
        std::fprintf(stderr, "tarvek-read-bench: %s: %s\n", strPath.c_str(), strError.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(CClock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    std::string strPath;
    int nRuns = 9;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            nRuns = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--chunk") == 0 && i + 1 < argc) {
            g_nChunkBytes = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
        } else if (argv[i][0] != '-' && strPath.empty()) {
            strPath = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (strPath.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::vector<double> bytes, values, all;
    std::uint64_t nSum = 0;
    double fSum = 0;
    for (int nRun = 0; nRun <= nRuns; ++nRun) {
        // Which goes first changes from run to run.
        double fBytes = 0, fValues = 0, fAll = 0;
        if (nRun % 2 == 0) {
            fBytes = ReadBytes(strPath, nSum);
            fValues = ReadC3d(strPath, CC3dDataSection::kValues, fSum);
            fAll = ReadC3d(strPath, CC3dDataSection::kAll, fSum);
        } else {
            fAll = ReadC3d(strPath, CC3dDataSection::kAll, fSum);
            fValues = ReadC3d(strPath, CC3dDataSection::kValues, fSum);
            fBytes = ReadBytes(strPath, nSum);
        }
        if (nRun == 0)
            continue;
        bytes.push_back(fBytes);
        values.push_back(fValues);
        all.push_back(fAll);
    }

    std::unique_ptr<CFile> pFile = Open(strPath);
    const double fMiB = static_cast<double>(pFile->GetLength()) / (1 << 20);
    const double fBytes = Median(bytes), fValues = Median(values), fAll = Median(all);
    std::printf("%s: %.1f MiB, medians of %d runs (checksums %llu, %g)\n", strPath.c_str(), fMiB, nRuns,
                static_cast<unsigned long long>(nSum), fSum);
    std::printf("  bytes alone          %8.3f s  %8.0f MiB/s\n", fBytes, fMiB / fBytes);
    std::printf("  computed values      %8.3f s  %8.0f MiB/s  ratio %.2f\n", fValues, fMiB / fValues,
                fValues / fBytes);
    std::printf("  points, stored, values %6.3f s  %8.0f MiB/s  ratio %.2f\n", fAll, fMiB / fAll,
                fAll / fBytes);
    return 0;
}
