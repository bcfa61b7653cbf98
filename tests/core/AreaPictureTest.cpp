// The search order of the area pictures.
#include "storage/AreaPicture.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace ombrix;
using ombrix::test::ScratchFolder;

TEST(AreaPicture, SearchOrder)
{
    struct Case
    {
        std::vector<std::string> files;
        std::string province, city;
        std::optional<std::string> found;
    } cases[] = {
        {{"天津.png", "天津-天津.jpg"}, "天津", "天津", "天津-天津.jpg"}, // ".jpg" is tried first for both names
        {{"天津.jpg", "天津-天津.jpg"}, "天津", "天津", "天津.jpg"},      // the province wins on the same extension
        {{"山西-孝义.jpg", "山西-太原.png"}, "山西", "孝义", "山西-孝义.jpg"},
        {{"山西-太原.gif", "山西-太原.bmp"}, "山西", "太原", "山西-太原.gif"},
        {{"山西-孝义.jpg"}, "山西", "太原", std::nullopt},
        {{"北京.JPEG"}, "北京", "北京", std::nullopt},
        {{"x.jpg"}, "..", "x", std::nullopt}, // a custom province named ".." finds nothing outside res
        {{"a-b.jpg"}, "../res/a", "b", std::nullopt},
    };
    for (const Case& c : cases) {
        ScratchFolder app;
        std::filesystem::create_directories(app.Path() / "res");
        for (const std::string& file : c.files)
            WriteFileAtomically(app.File("res/" + file), "picture");
        const auto found = FindAreaPicture(PathToUtf8(app.Path()), c.province, c.city);
        if (c.found)
            EXPECT_EQ(found, app.File("res/" + *c.found)) << c.province << "-" << c.city;
        else
            EXPECT_EQ(found, std::nullopt) << c.province << "-" << c.city;
    }
}
