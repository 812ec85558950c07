// The song text reader: a small song read into its parts, and texts it refuses
// with the line at fault, above all those whose counts would leave the module
// formats' bounds.
#include "tools/make_data/song_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

const std::string HEAD =
    "# two instruments\n"
    "format mod\n"
    "speed 6\n"
    "instrument 1 saw 32 48 env=0:64,4:48 sustain=1 fadeout=600\n"
    "instrument 2 kick 2400 64\n";

TEST(SongText, ASmallSongReadsIntoItsParts)
{
    Song song;
    std::string error;
    ASSERT_TRUE(song_parse(HEAD + "pattern a\nch 3 2 40 : C-4 . = B-7\npattern b\nch 0 1 64 : C-0\norder b a b\n", song, error))
        << error;
    EXPECT_EQ(song.channels, 4);
    ASSERT_EQ(song.instruments.size(), 2u);
    EXPECT_EQ(song.instruments[1].envelope, (std::vector<std::pair<int, int>>{{0, 64}, {4, 48}}));
    EXPECT_EQ(song.instruments[1].sustain, 1);
    EXPECT_EQ(song.instruments[2].wave, "kick");
    ASSERT_EQ(song.patterns.size(), 2u);
    ASSERT_EQ(song.patterns[0].size(), 1u);
    EXPECT_EQ(song.patterns[0][0].channel, 3);
    EXPECT_EQ(song.patterns[0][0].volume, 40);
    EXPECT_EQ(song.patterns[0][0].cells, (std::vector<int>{48, SONG_CELL_EMPTY, SONG_CELL_STOP, 95}));
    EXPECT_EQ(song.order, (std::vector<int>{1, 0, 1}));
}

struct Refused {
    const char* tail;  // after HEAD's five lines
    const char* error;
};

void PrintTo(const Refused& refused, std::ostream* out)
{
    *out << '"' << refused.error << '"';
}

class SongTextRefuses : public testing::TestWithParam<Refused> {};

TEST_P(SongTextRefuses, WithTheLineAtFault)
{
    Song song;
    std::string error;
    EXPECT_FALSE(song_parse(HEAD + GetParam().tail, song, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SongTextRefuses,
    testing::Values(
        // A second format would change the channel count under channel 3.
        Refused{"pattern a\nch 3 1 64 : C-4\nformat mod8\norder a\n", "line 8: the format is given once"},
        Refused{"format mod\npattern a\nch 0 1 64 : C-4\norder a\n", "line 6: the format is given once"},
        Refused{"pattern a\nch 4 1 64 : C-4\norder a\n",
                "line 7: expected ch C INSTRUMENT VOLUME : CELLS, with C below the channel count"},
        Refused{"pattern a\nch 0 3 64 : C-4\norder a\n", "line 7: instrument 3 is not defined"},
        Refused{"pattern a\nch 0 1 64 : C-8\norder a\n", "line 7: bad cell C-8"},
        Refused{"pattern a\nch 0 1 64 : C-4\norder b\n", "line 8: order names an unknown pattern b, or holds more than 128"},
        Refused{"pattern a\nch 0 1 64 : C-4\n", "a song needs instruments and an order list"}));

}  // namespace
