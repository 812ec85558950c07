// The presentation list, its intro picture and compositions, the paddle model
// and the editor's texts of the set, read by the game's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/math3d.h"
#include "media/png_read.h"
#include "media/scene.h"
#include "media/text/composition.h"
#include "tests/gamedata/generated_set.h"

namespace {

std::vector<std::string> words(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> list;
    for (std::string w; in >> w;) list.push_back(w);
    return list;
}

TEST(PresentationSet, ListNamesTheIntroPictureAndThreeCompositionsThatExist)
{
    const std::vector<std::string> list = words(generated_set() / "data/scripts/presentation.txt");
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0], "1");
    EXPECT_EQ(list[2], "data/presentation");
    Image intro;
    png_read((generated_set() / (list[1] + ".png")).c_str(), intro, AlphaMode::Opaque);
    EXPECT_EQ(intro.width, 1280);
    EXPECT_EQ(intro.height, 1024);
    image_free(intro);
    for (size_t k = 3; k < 6; ++k) EXPECT_TRUE(std::filesystem::is_regular_file(generated_set() / list[k])) << list[k];
}

struct CompositionCase {
    const char* file;
    int fonts, bitmaps, layers;
};

TEST(PresentationSet, CompositionsReadWhole)
{
    GeneratedSetFolder folder;
    const CompositionCase cases[] = {{"data/presentation/ecran1.txt", 2, 2, 7},
                                     {"data/presentation/ecran2.txt", 2, 1, 10},
                                     {"data/presentation/ecran3.txt", 2, 1, 5}};
    for (const CompositionCase& c : cases) {
        composition_set_design(1280, 1024, "data/presentation");
        composition_set_output(800, 600);
        Composition* read = composition_read(c.file);
        ASSERT_NE(read, nullptr) << c.file;
        EXPECT_EQ(read->font_count, c.fonts) << c.file;
        EXPECT_EQ(read->bitmap_count, c.bitmaps) << c.file;
        EXPECT_EQ(read->layer_count, c.layers) << c.file;
        for (int i = 0; i < read->font_count; ++i) EXPECT_NE(read->fonts[i].face, nullptr) << c.file;
        for (int i = 0; i < read->bitmap_count; ++i) EXPECT_NE(read->bitmaps[i].pixels, nullptr) << c.file;
        uint8_t* pixels = composition_render(*read);
        ASSERT_NE(pixels, nullptr);
        size_t lit = 0;
        for (size_t p = 0; p < size_t(800) * 600; ++p) lit += pixels[p * 4] + pixels[p * 4 + 1] + pixels[p * 4 + 2] > 30;
        EXPECT_GT(double(lit) / (800.0 * 600.0), 0.5) << c.file;
        std::free(pixels);
        composition_free(read);
    }
}

// The drawing scales each part by half the length it shows along the paddle
// (the part's y axis), except the sides, which it scales by the stretch
// itself: the sides are one unit long, the others two, all two units tall, so
// that centre, sides and caps join at every paddle width. The ice is turned
// 45 degrees about z, scaled by a fortieth of the paddle's width along x and
// moved to the paddle's left end: turned so, it runs four units from its
// origin along x and is two units tall, over the paddle from end to end.
TEST(PaddleModelSet, SixNamedPartsWithTheLengthsTheDrawingScales)
{
    GeneratedSetFolder folder;
    Scene scene;
    scene.load("data/3d/raquette/raquette.3d");
    struct Part {
        const char* name;
        float length;
    };
    const SceneNode* ice = scene.find_node("glace");
    ASSERT_NE(ice, nullptr);
    ASSERT_NE(ice->mesh, nullptr);
    Mat4 turn;
    turn.rotate_degrees(0.0f, 0.0f, 45.0f);
    Vec3 ice_low{1e9f, 1e9f, 0.0f}, ice_high{-1e9f, -1e9f, 0.0f};
    for (int v = 0; v < ice->mesh->vertex_count; ++v) {
        Vec3 p;
        transform_point(p, ice->mesh->vertices[v].position, turn);
        ice_low.x = std::min(ice_low.x, p.x), ice_high.x = std::max(ice_high.x, p.x);
        ice_low.y = std::min(ice_low.y, p.y), ice_high.y = std::max(ice_high.y, p.y);
    }
    EXPECT_NEAR(ice_low.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ice_high.x, 4.0f, 1e-4f);
    EXPECT_NEAR(ice_low.y, -1.0f, 1e-4f);
    EXPECT_NEAR(ice_high.y, 1.0f, 1e-4f);
    for (const Part& part : {Part{"couvercle0", 2}, Part{"cote_gauch", 1}, Part{"centre", 2}, Part{"cote_droit", 1},
                             Part{"couvercle_", 2}}) {
        const SceneNode* node = scene.find_node(part.name);
        ASSERT_NE(node, nullptr) << part.name;
        ASSERT_NE(node->mesh, nullptr) << part.name;
        ASSERT_GT(node->mesh->vertex_count, 0) << part.name;
        float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
        for (int v = 0; v < node->mesh->vertex_count; ++v) {
            const Vec3& p = node->mesh->vertices[v].position;
            low[0] = std::min(low[0], p.x), high[0] = std::max(high[0], p.x);
            low[1] = std::min(low[1], p.y), high[1] = std::max(high[1], p.y);
        }
        EXPECT_NEAR(high[0] - low[0], 2.0f, 1e-4f) << part.name;
        EXPECT_NEAR(high[1] - low[1], part.length, 1e-4f) << part.name;
    }
    for (const char* picture : {"centre", "co_blanc", "co_bleu", "co_rouge", "co_vert", "couv_nor", "couv_gra", "couv_inv", "gel"}) {
        Image image;
        png_read((generated_set() / "data/3d/raquette" / (std::string(picture) + ".png")).c_str(), image, AlphaMode::Opaque);
        EXPECT_EQ(image.width, 128) << picture;
        EXPECT_EQ(image.height, 128) << picture;
        image_free(image);
    }
}

}  // namespace
