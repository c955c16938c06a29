/*
 * Loads the default font through FontLibrary::LoadFont with good, spoiled and absent atlas files,
 * and checks where the result came from and what it draws. ExpectSame compares each font that
 * loads with FreshBake, one bake straight from the font file that the tests share. The fromFile
 * flag tells which source was used and the Log tells whether damage was reported. Spoiled atlases
 * are edited copies in a temporary directory, so the shipped file stays as it is.
 */
#include <gtest/gtest.h>
#include <ostream>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/render/FontAtlas.hpp"
#include "engine/render/FontLibrary.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, as the first iterator then already equals
// the end.
std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed when the statement ends, before a caller
// opens the path again.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Two atlases are the same when their pixels are and a line with kerning lays out the same.
void ExpectSame(const FontAtlas& a, const FontAtlas& b) {
    // A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    EXPECT_TRUE(a.Pixels() == b.Pixels());
    // The line holds pairs that fonts often kern, a line break, and two characters beyond ASCII,
    // the last being the euro sign as three UTF-8 bytes.
    const char* text = "AVAST WAy Tö\n1,250 X10 \xe2\x82\xac";
    std::vector<GlyphQuad> qa = a.Layout(text, 37, TextAlignment::Right),
                           qb = b.Layout(text, 37, TextAlignment::Right);
    ASSERT_EQ(qa.size(), qb.size());
    for (size_t i = 0; i < qa.size(); ++i) {
        EXPECT_EQ(qa[i].min, qb[i].min);
        EXPECT_EQ(qa[i].max, qb[i].max);
        EXPECT_EQ(qa[i].uvMin, qb[i].uvMin);
        EXPECT_EQ(qa[i].uvMax, qb[i].uvMax);
    }
    EXPECT_EQ(a.MeasureWidth(text, 20), b.MeasureWidth(text, 20));
}

// Baked on the first call and kept for the rest of the process. EXPECT stands in the lambda
// because ASSERT needs a function that returns void.
const FontAtlas& FreshBake() {
    static const FontAtlas atlas = [] {
        FontAtlas a;
        EXPECT_TRUE(a.Load(Read(FontLibrary::DefaultFontFile())));
        return a;
    }();
    return atlas;
}

} // namespace

TEST(FontAtlasFile, TheBuildsAtlasIsCurrentAndDrawsAsABakeAtStartWould) {
    Log log;
    log.SetEcho(false);
    // Starts as the opposite of what is expected, so a loader that left it alone would fail the
    // test.
    bool fromFile = false;
    auto font = FontLibrary::LoadFont(FontLibrary::DefaultFontFile(), FontLibrary::DefaultAtlasFile(), log,
                                      &fromFile);
    ASSERT_TRUE(font);
    EXPECT_TRUE(fromFile) << FontLibrary::DefaultAtlasFile() << " was not taken";
    EXPECT_TRUE(log.Lines().empty());
    ExpectSame(*font, FreshBake());
}

struct BadAtlas {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil; // of a good file's bytes; null: no file at all
    bool damaged;                                     // an error line names the file
};

// GoogleTest finds this by its name and signature and prints the case by it, instead of as raw
// bytes.
void PrintTo(const BadAtlas& c, std::ostream* os) {
    *os << c.name;
}

class FontAtlasFileFallback : public testing::TestWithParam<BadAtlas> {};

TEST_P(FontAtlasFileFallback, BakesTheFontAndSaysSoOnlyWhenTheFileIsDamaged) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("snakedash-atlas-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string atlas = (dir / "font.atlas").string();
    if (GetParam().spoil) {
        std::vector<uint8_t> bytes = Read(FontLibrary::DefaultAtlasFile());
        GetParam().spoil(bytes);
        Write(atlas, bytes);
    }
    Log log;
    log.SetEcho(false);
    bool fromFile = true;
    auto font = FontLibrary::LoadFont(FontLibrary::DefaultFontFile(), atlas, log, &fromFile);
    // Cleared away before the assertions, since a failing ASSERT would return and leave the
    // directory behind.
    fs::remove_all(dir);
    ASSERT_TRUE(font);
    EXPECT_FALSE(fromFile);
    ExpectSame(*font, FreshBake());
    if (GetParam().damaged) {
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(atlas), std::string::npos) << log.Lines()[0].text;
    } else {
        EXPECT_TRUE(log.Lines().empty());
    }
}

// A null spoil makes an empty std::function, which tests as false, so no file is written. The
// names become parts of test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontAtlasFileFallback,
    testing::Values(BadAtlas{"Missing", nullptr, false},
                    BadAtlas{"Empty", [](std::vector<uint8_t>& b) { b.clear(); }, true},
                    BadAtlas{"CutShort", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, true},
                    BadAtlas{"OneByteFlipped", [](std::vector<uint8_t>& b) { b[b.size() / 3] ^= 0x10; },
                             true},
                    BadAtlas{"NotAnAtlas", [](std::vector<uint8_t>& b) { b.assign(4096, 'x'); }, true},
                    // A good file baked from another font: not damaged, just not this font's.
                    BadAtlas{"BakedFromAnotherFont",
                             [](std::vector<uint8_t>& b) {
                                 FontAtlas a;
                                 std::vector<uint8_t> ttf = Read(FontLibrary::DefaultFontFile());
                                 a.Load(ttf);
                                 // The extra byte comes after Load and before SourceKey: the atlas
                                 // is baked from the real font, but its key is that of different
                                 // bytes.
                                 ttf.push_back(0);
                                 b = a.Baked(FontAtlas::SourceKey(ttf));
                             },
                             false}),
    [](const testing::TestParamInfo<BadAtlas>& info) { return std::string(info.param.name); });

// The browser build ships the atlas without the font it was baked from.
TEST(FontAtlasFile, AnAtlasShippedWithoutItsFontIsTakenAsItIsAndADamagedOneNamed) {
    Log log;
    log.SetEcho(false);
    bool fromFile = false;
    auto font = FontLibrary::LoadFont("", FontLibrary::DefaultAtlasFile(), log, &fromFile);
    ASSERT_TRUE(font);
    EXPECT_TRUE(fromFile);
    EXPECT_TRUE(log.Lines().empty());
    ExpectSame(*font, FreshBake());

    const fs::path dir = fs::temp_directory_path() / ("snakedash-atlas-alone-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string atlas = (dir / "font.atlas").string();
    std::vector<uint8_t> bytes = Read(FontLibrary::DefaultAtlasFile());
    bytes[bytes.size() / 3] ^= 0x10;
    Write(atlas, bytes);
    // Both loads write to the same log, which was empty until here. The single line counted below
    // therefore belongs to the damaged file, and the missing one adds none.
    EXPECT_FALSE(FontLibrary::LoadFont("", atlas, log));
    EXPECT_FALSE(FontLibrary::LoadFont("", (dir / "missing.atlas").string(), log));
    fs::remove_all(dir);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find(atlas), std::string::npos) << log.Lines()[0].text;
}
