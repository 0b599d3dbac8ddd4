// The three processor types of C3D: VAX F-floats worked out by hand, the byte order of
// every part of a file, the same trial written for each processor in both storages, and
// the six forms of one trial from the format's public sample set.

#include "c3d/C3dByteOrder.h"
#include "c3d/CC3dReader.h"
#include "tests/support/Bytes.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/COpenedC3d.h"
#include "tests/support/CScratchDir.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

std::uint32_t Bits(float f)
{
    std::uint32_t n;
    std::memcpy(&n, &f, sizeof n);
    return n;
}

struct SVax {
    const char* m_pszBytes; // as stored: the half with the sign and exponent first
    std::uint32_t m_nIeee;
    const char* m_pszWhat;
};

TEST(C3dProcessors, VaxFloatsBecomeTheIeeeSinglesOfTheirValue)
{
    // A VAX F-float of exponent e and fraction f is 0.1f x 2^(e - 128); the IEEE single
    // of the same value has the exponent e - 2. Below e = 3 that is an IEEE subnormal:
    // 1.f x 2^(e - 129) = (2^23 + f) x 2^(e - 152), in steps of 2^-149 (2^23 + f) / 2^(3 - e),
    // rounded to nearest even.
    const std::vector<SVax> cases = {
        {"80 40 00 00", 0x3F800000, "1: e = 129"},
        {"20 C1 00 00", 0xC0200000, "-2.5: sign, e = 130, f = 0x200000"},
        {"8F 3F 12 F7", 0x3E8FF712, "0.2811819, POINT:SCALE of the DEC sample files"},
        {"48 43 00 00", 0x42480000, "50: e = 134, f = 0x480000"},
        {"FF 7F FF FF", 0x7EFFFFFF, "the largest VAX float, (2 - 2^-23) x 2^126"},
        {"80 01 00 00", 0x00800000, "e = 3: 2^-126, the smallest IEEE normal"},
        {"00 01 00 00", 0x00400000, "e = 2: 2^-127 = 2^22 steps"},
        {"80 00 00 00", 0x00200000, "e = 1: 2^-128 = 2^21 steps"},
        {"80 80 00 00", 0x80200000, "e = 1, negative"},
        {"80 00 01 00", 0x00200000, "e = 1, f = 1: 2^21 + 1/4 steps, rounded down"},
        {"80 00 02 00", 0x00200000, "e = 1, f = 2: 2^21 + 1/2, the tie to the even 2^21"},
        {"80 00 03 00", 0x00200001, "e = 1, f = 3: 2^21 + 3/4, rounded up"},
        {"80 00 06 00", 0x00200002, "e = 1, f = 6: 2^21 + 1 + 1/2, the tie to the even 2^21 + 2"},
        {"00 01 01 00", 0x00400000, "e = 2, f = 1: 2^22 + 1/2, the tie to the even 2^22"},
        {"00 01 03 00", 0x00400002, "e = 2, f = 3: 2^22 + 1 + 1/2, the tie to the even 2^22 + 2"},
        {"FF 80 FF FF", 0x80400000, "e = 1, f all ones, negative: 2^22 - 1/4 steps, rounded up to 2^22"},
        {"00 00 00 00", 0x00000000, "zero"},
        {"7F 00 FF FF", 0x00000000, "e = 0 with a fraction: still zero"},
    };
    for (const SVax& c : cases) {
        const Bytes bytes = Hex(c.m_pszBytes);
        EXPECT_EQ(Bits(VaxToFloat(GetVaxBits(bytes.data()))), c.m_nIeee) << c.m_pszWhat;
        EXPECT_EQ(Bits(CC3dByteOrder(EC3dProcessor::Dec).Float(bytes.data())), c.m_nIeee) << c.m_pszWhat;
        EXPECT_EQ(Bits(LoadC3dFloat<EC3dProcessor::Dec>(bytes.data())), c.m_nIeee) << c.m_pszWhat;
    }
    // Sign set, exponent 0: the "reserved operand" a VAX traps on.
    EXPECT_TRUE(std::isnan(VaxToFloat(GetVaxBits(Hex("00 80 00 00").data()))));
}

TEST(C3dProcessors, ReadsTheDataSectionInEachProcessorsForm)
{
    struct SCase {
        std::uint8_t m_nProcessor;
        float m_fScale;
        const char* m_pszFrame; // one point, then two channels
        std::vector<float> m_expected;
    };
    // The point's X, Y, Z times 0.5 in integer files, its residual word as stored; then
    // the channels as stored.
    const std::vector<SCase> cases = {
        {84, 0.5f, "02 00 FE FF 00 80 05 01  FF 7F 2C 01", {1, -1, -16384, 261, 32767, 300}},
        {85, 0.5f, "02 00 FE FF 00 80 05 01  FF 7F 2C 01", {1, -1, -16384, 261, 32767, 300}},
        {86, 0.5f, "00 02 FF FE 80 00 01 05  7F FF 01 2C", {1, -1, -16384, 261, 32767, 300}},
        {84,
         -1,
         "00 00 80 3F  00 00 20 C0  00 00 00 00  00 00 80 BF  00 00 48 42  0A D7 23 3C",
         {1, -2.5f, 0, -1, 50, 0.01f}},
        {85,
         -1,
         "80 40 00 00  20 C1 00 00  00 00 00 00  80 C0 00 00  48 43 00 00  23 3D 0A D7",
         {1, -2.5f, 0, -1, 50, 0.01f}},
        {86,
         -1,
         "3F 80 00 00  C0 20 00 00  00 00 00 00  BF 80 00 00  42 48 00 00  3C 23 D7 0A",
         {1, -2.5f, 0, -1, 50, 0.01f}},
    };
    for (const SCase& c : cases) {
        CC3dBuilder builder;
        builder.m_nProcessor = c.m_nProcessor;
        builder.m_fScale = c.m_fScale;
        builder.m_nPoints = 1;
        builder.m_nAnalogPerFrame = 2;
        builder.m_nLastFrame = 1;
        builder.AddGroup("POINT", -1);
        builder.AddGroup("ANALOG", -2);
        builder.AddInt16s(1, "USED", {1});
        builder.AddInt16s(2, "USED", {2});
        builder.AddFloats(2, "SCALE", {1, 1});
        builder.AddInt16s(2, "OFFSET", {0, 0});
        builder.AddFloats(2, "RATE", {100});
        Bytes bytes = builder.Build();
        const Bytes frame = Hex(c.m_pszFrame);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        COpenedC3d c3d(bytes);
        ASSERT_EQ(c3d.m_strError, "") << int(c.m_nProcessor);
        const CC3dFrames frames = c3d.ReadAll();
        std::vector<float> values = frames.m_points;
        values.insert(values.end(), frames.m_stored.begin(), frames.m_stored.end());
        EXPECT_EQ(values, c.m_expected) << int(c.m_nProcessor) << " " << c.m_fScale;
    }
}

TEST(C3dProcessors, TheBuilderLaysOutEachProcessorsWordsAsTheFormatSays)
{
    // The fixture builder is held to the format here, so the tests that use it for DEC
    // and SGI files test the reader against the format, not against itself.
    CC3dBuilder builder;
    builder.m_nPoints = 300;
    builder.m_fFrameRate = 50;
    builder.m_fScale = -0.5f;
    builder.AddGroup("POINT", -1);
    builder.AddInt16s(1, "USED", {300});
    for (const std::uint8_t nProcessor : {std::uint8_t{84}, std::uint8_t{85}, std::uint8_t{86}}) {
        builder.m_nProcessor = nProcessor;
        const Bytes bytes = builder.Build();
        const char* pszPoints = nProcessor == 86 ? "01 2C" : "2C 01";
        const char* pszRate = nProcessor == 84   ? "00 00 48 42"
                              : nProcessor == 85 ? "48 43 00 00"
                                                 : "42 48 00 00";
        const char* pszScale = nProcessor == 84   ? "00 00 00 BF"
                               : nProcessor == 85 ? "00 C0 00 00"
                                                  : "BF 00 00 00";
        EXPECT_EQ(Slice(bytes, 2, 2), Hex(pszPoints)) << int(nProcessor);
        EXPECT_EQ(Slice(bytes, 12, 4), Hex(pszScale)) << int(nProcessor);
        EXPECT_EQ(Slice(bytes, 20, 4), Hex(pszRate)) << int(nProcessor);
        EXPECT_EQ(Slice(bytes, 515, 1), Bytes{nProcessor});
        // After the group POINT (2 + 5 + 2 + 1 + 16 bytes), the parameter USED: name,
        // offset to the next record (none: 0), type 2, no dimensions, 300, no description.
        EXPECT_EQ(Slice(bytes, 516 + 26, 13),
                  Join({Hex("04 01"), Text("USED"), Hex("00 00 02 00"), Hex(pszPoints), Hex("00")}))
            << int(nProcessor);
    }
}

// One trial with points, channels, events and the header's event block, in the form of
// nProcessor and the storage the scale's sign gives.
CC3dBuilder Trial(std::uint8_t nProcessor, float fScale)
{
    CC3dBuilder builder;
    builder.m_nProcessor = nProcessor;
    builder.m_fScale = fScale;
    builder.m_fFrameRate = 60;
    builder.m_nPoints = 2;
    builder.m_nAnalogPerFrame = 2 * 3;
    builder.m_nLastFrame = 9;
    builder.m_nEventKey = CC3dHeaderBlock::kKey;
    builder.m_headerEvents = {{"RHS", 0.25f, 0}, {"LTO", 1.5f, 1}};
    builder.AddGroup("POINT", -1);
    builder.AddGroup("ANALOG", -2);
    builder.AddGroup("EVENT", -3);
    builder.AddInt16s(1, "USED", {2});
    builder.AddFloats(1, "SCALE", {fScale});
    builder.AddFloats(1, "RATE", {60});
    builder.AddStrings(1, "LABELS", {"LASI", "RASI"});
    builder.AddStrings(1, "UNITS", {"mm"});
    builder.AddInt16s(2, "USED", {2});
    builder.AddFloats(2, "SCALE", {0.125f, -2.5e-3f});
    builder.AddInt16s(2, "OFFSET", {-3, 2048});
    builder.AddFloats(2, "GEN_SCALE", {0.5f});
    builder.AddFloats(2, "RATE", {180});
    builder.AddStrings(2, "LABELS", {"EMG1", "FZ1"});
    builder.AddStrings(2, "UNITS", {"mV", "N"});
    builder.AddInt16s(3, "USED", {1});
    builder.AddFloats(3, "TIMES", {0, 0.1f}, {2, 1});
    builder.AddStrings(3, "LABELS", {"Foot Strike"});
    for (int f = 0; f < 9; ++f) {
        for (int k = 0; k < 4 * 2 + 6; ++k) {
            // Whole numbers the integer storage holds: X, Y, Z of 3 x 0.25 steps, residual
            // words with a camera mask, a sample of each channel.
            const int n = (f * 37 + k * 101) % 4000 - 2000;
            const bool bResidual = k < 8 && k % 4 == 3;
            const float fValue =
                bResidual ? (f == 4 && k == 7 ? -1.0f : static_cast<float>(0x1300 + f)) : float(n);
            if (fScale < 0)
                CC3dBuilder::PutFloat(builder.m_data, k < 8 && !bResidual ? fValue * 0.25f : fValue);
            else
                CC3dBuilder::PutU16(builder.m_data, static_cast<std::uint16_t>(static_cast<int>(fValue)));
        }
    }
    return builder;
}

TEST(C3dProcessors, OneTrialReadsTheSameFromEveryProcessorAndStorage)
{
    COpenedC3d reference(Trial(84, -0.25f).Build());
    ASSERT_EQ(reference.m_strError, "");
    const CC3dFrames expected = reference.ReadAll();
    for (const std::uint8_t nProcessor : {std::uint8_t{84}, std::uint8_t{85}, std::uint8_t{86}}) {
        for (const float fScale : {0.25f, -0.25f}) {
            const std::string strWhat = std::to_string(nProcessor) + (fScale < 0 ? " floats" : " integers");
            COpenedC3d c3d(Trial(nProcessor, fScale).Build());
            ASSERT_EQ(c3d.m_strError, "") << strWhat;
            EXPECT_EQ(c3d->GetWarnings(), std::vector<std::string>()) << strWhat;
            EXPECT_EQ(static_cast<int>(c3d->GetProcessor()), nProcessor);
            EXPECT_EQ(c3d->GetData().m_bFloats, fScale < 0);
            const CC3dFrames frames = c3d.ReadAll();
            EXPECT_EQ(frames.m_points, expected.m_points) << strWhat;
            EXPECT_EQ(frames.m_stored, expected.m_stored) << strWhat;
            EXPECT_EQ(frames.m_values, expected.m_values) << strWhat;
            EXPECT_EQ(c3d->GetPoints().m_points[1].m_strLabel, "RASI");
            EXPECT_EQ(c3d->GetPoints().m_strUnits, "mm");
            EXPECT_EQ(c3d->GetPoints().m_fScale, fScale);
            EXPECT_EQ(c3d->GetFrameRate(), 60);
            EXPECT_EQ(c3d->GetAnalogRate(), 180);
            const CC3dAnalog& analog = c3d->GetAnalog();
            EXPECT_EQ(analog.m_fGenScale, 0.5f);
            EXPECT_EQ(analog.m_channels[1].m_fScale, -2.5e-3f);
            EXPECT_EQ(analog.m_channels[0].m_fOffset, -3);
            EXPECT_EQ(analog.m_channels[1].m_strUnits, "N");
            ASSERT_EQ(c3d->GetEvents().size(), 1u);
            EXPECT_EQ(c3d->GetEvents()[0].m_fTime, 0.1f);
            ASSERT_EQ(c3d->GetHeaderEvents().size(), 2u);
            EXPECT_EQ(c3d->GetHeaderEvents()[1].m_strLabel, "LTO");
            EXPECT_EQ(c3d->GetHeaderEvents()[1].m_fTime, 1.5f);
            EXPECT_EQ(c3d->GetHeaderEvents()[1].m_nDisplay, 1);
            // Every parameter's values in the one form whatever the file's.
            for (const CC3dParameter& param : reference->GetParameters().m_params) {
                const CC3dGroup* pGroup = reference->GetParameters().FindGroup(param.m_nGroupId);
                const CC3dParameter* pOther = c3d->GetParameters().Find(pGroup->m_strName, param.m_strName);
                ASSERT_TRUE(pOther) << param.m_strName;
                if (param.m_strName != "SCALE" || pGroup->m_strName != "POINT") {
                    EXPECT_EQ(pOther->m_data, param.m_data) << strWhat << " " << param.m_strName;
                }
            }
        }
    }
}

// The six files of one trial from the format's sample set.
COpenedC3d Sample(const std::string& strName)
{
    return COpenedC3d(CScratchDir::Read(std::string(TARVEK_TEST_DATA) + "/c3d-samples/" + strName + ".c3d"));
}

TEST(C3dProcessors, TheSixFormsOfTheSampleTrialReadTheSame)
{
    COpenedC3d reference = Sample("pc_real");
    ASSERT_EQ(reference.m_strError, "");
    const CC3dFrames expected = reference.ReadAll();
    ASSERT_EQ(expected.m_nFrames, 89u);
    ASSERT_EQ(expected.m_nPoints, 36u);
    ASSERT_EQ(expected.m_nChannels, 16u);
    ASSERT_EQ(expected.m_nSamplesPerFrame, 4u);
    // What the files hold, as read by hand: frame 50's first instant of the channels, and
    // the first point, not seen by any camera in frame 0.
    EXPECT_EQ(
        std::vector<float>(expected.m_stored.begin() + 50 * 64, expected.m_stored.begin() + 50 * 64 + 4),
        (std::vector<float>{1944, 1893, 3072, 1941}));
    EXPECT_EQ(expected.m_points[3], -1);
    EXPECT_EQ(reference->GetAnalog().m_channels[0].m_strLabel, "FX1");
    EXPECT_EQ(reference->GetAnalog().m_channels[0].m_fOffset, 2048);
    EXPECT_EQ(reference->GetAnalog().m_fGenScale, 0.5f);
    EXPECT_EQ(reference->GetPoints().m_points[0].m_strLabel, "RFT1");
    EXPECT_EQ(reference->GetHeaderEvents().size(), 9u);

    // The SGI files store one offset, of the last record before the end, in Intel byte
    // order: it points far past the section, and the record is taken as the last. The
    // DEC integer file's header counts only 8 of the 9 events.
    const std::vector<std::string> pointsPast = {"Parameter POINT:LABELS points past the end of the "
                                                 "parameter section; it is taken as the last record"};
    struct SSample {
        const char* m_pszName;
        std::vector<std::string> m_warnings;
        std::size_t m_nHeaderEvents;
    };
    for (const SSample& sample : {SSample{"pc_int", {}, 9}, SSample{"pc_real", {}, 9},
                                  SSample{"dec_int", {}, 8}, SSample{"dec_real", {}, 9},
                                  SSample{"sgi_int", pointsPast, 9}, SSample{"sgi_real", pointsPast, 9}}) {
        const char* pszName = sample.m_pszName;
        COpenedC3d c3d = Sample(pszName);
        ASSERT_EQ(c3d.m_strError, "") << pszName;
        EXPECT_EQ(c3d->GetWarnings(), sample.m_warnings) << pszName;
        ASSERT_EQ(c3d->GetHeaderEvents().size(), sample.m_nHeaderEvents) << pszName;
        const CC3dFrames frames = c3d.ReadAll();
        ASSERT_EQ(frames.m_nFrames, 89u) << pszName;
        EXPECT_EQ(frames.m_stored, expected.m_stored) << pszName;
        EXPECT_EQ(frames.m_values, expected.m_values) << pszName;
        const float fStep = std::fabs(c3d->GetPoints().m_fScale);
        EXPECT_FLOAT_EQ(fStep, 0.28118187f) << pszName;
        ASSERT_EQ(frames.m_points.size(), expected.m_points.size());
        std::size_t nValid = 0;
        for (std::size_t k = 0; k < frames.m_points.size(); ++k) {
            if (k % 4 == 3) {
                // dec_int's camera masks are not the others' in 96 of its words; the
                // residuals are.
                const CC3dPoints::SResidual residual = CC3dPoints::SplitResidual(frames.m_points[k], fStep);
                const CC3dPoints::SResidual other = CC3dPoints::SplitResidual(expected.m_points[k], fStep);
                EXPECT_EQ(residual.m_bValid, other.m_bValid) << pszName << " " << k;
                EXPECT_EQ(residual.m_fResidual, other.m_fResidual) << pszName << " " << k;
                nValid += residual.m_bValid ? 1 : 0;
            } else if (c3d->GetData().m_bFloats) {
                EXPECT_EQ(frames.m_points[k], expected.m_points[k]) << pszName << " " << k;
            } else {
                EXPECT_LE(std::fabs(frames.m_points[k] - expected.m_points[k]), fStep) << pszName << " " << k;
            }
        }
        EXPECT_EQ(nValid, 2976u) << pszName;
        for (std::size_t i = 0; i < sample.m_nHeaderEvents; ++i) {
            EXPECT_EQ(c3d->GetHeaderEvents()[i].m_strLabel, reference->GetHeaderEvents()[i].m_strLabel);
            EXPECT_EQ(c3d->GetHeaderEvents()[i].m_fTime, reference->GetHeaderEvents()[i].m_fTime);
        }
        EXPECT_EQ(c3d->GetParameters().m_params.size(), reference->GetParameters().m_params.size())
            << pszName;
        for (const CC3dParameter& param : reference->GetParameters().m_params) {
            const CC3dGroup* pGroup = reference->GetParameters().FindGroup(param.m_nGroupId);
            const CC3dParameter* pOther = c3d->GetParameters().Find(pGroup->m_strName, param.m_strName);
            ASSERT_TRUE(pOther) << pszName << " " << param.m_strName;
            if (param.m_strName != "SCALE" || pGroup->m_strName != "POINT") {
                EXPECT_EQ(pOther->m_data, param.m_data)
                    << pszName << " " << pGroup->m_strName << ":" << param.m_strName;
            }
        }
    }
}

} // namespace
} // namespace tarvek::test
