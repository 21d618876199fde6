/*
 * Tests how a picture is compared with the one last uploaded, and that the pixels reach a texture.
 * The rectangle tests call changed_rect directly and set the previous picture by hand, while the
 * upload test lets upload_pixels keep it and reads the result back from a software canvas.
 */
#include <gtest/gtest.h>

#include <vector>

#include "present/software_canvas.h"
#include "present/upload.h"

namespace tamrok {
namespace {

constexpr int kW = 224;
constexpr int kH = 144;

TEST(ChangedRect, IsTheBoundingBoxOfWhatDiffersFromTheLastUpload) {
  std::vector<std::uint32_t> previous;
  std::vector<std::uint32_t> picture(kW * kH, 0x102030);
  EXPECT_EQ(changed_rect(picture, kW, kH, previous, false), (UploadRect{0, 0, kW, kH}))
      << "the first upload sends the whole picture";
  previous = picture;
  EXPECT_EQ(changed_rect(picture, kW, kH, previous, false), UploadRect{})
      << "an unchanged picture sends nothing";
  EXPECT_EQ(changed_rect(picture, kW, kH, previous, true), (UploadRect{0, 0, kW, kH}))
      << "the fresh-upload switch sends everything";

  picture[17 * kW + 40] = 0xFFFFFF;
  // The previous picture is not refreshed from here on, so changes add up across the checks.
  EXPECT_EQ(changed_rect(picture, kW, kH, previous, false), (UploadRect{40, 17, 1, 1}));
  picture[90 * kW + 3] = 1;
  picture[60 * kW + 200] = 2;
  // Columns 3 to 200 give a width of 200 - 3 + 1 = 198, and rows 17 to 90 a height of 74.
  EXPECT_EQ(changed_rect(picture, kW, kH, previous, false), (UploadRect{3, 17, 198, 74}));
  picture[0] = 5;
  picture[kW * kH - 1] = 5;
  EXPECT_EQ(changed_rect(picture, kW, kH, previous, false), (UploadRect{0, 0, kW, kH}));
}

TEST(UploadPixels, SendsOnlyTheChangedRectangleAndRemembersThePicture) {
  test::SoftwareCanvas canvas(kW, kH);
  ASSERT_TRUE(canvas.ok()) << SDL_GetError();
  SDL_Texture* texture = SDL_CreateTexture(canvas.renderer(), SDL_PIXELFORMAT_XRGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, kW, kH);
  ASSERT_NE(texture, nullptr) << SDL_GetError();
  std::vector<std::uint32_t> previous;
  std::vector<std::uint32_t> picture(kW * kH, 0x336699);
  ASSERT_TRUE(upload_pixels(texture, picture, kW, kH, previous));
  EXPECT_EQ(previous, picture);

  // Change one pixel; a second texture update of the same rectangle shows it.
  picture[10 * kW + 20] = 0xFF0000;
  ASSERT_TRUE(upload_pixels(texture, picture, kW, kH, previous));
  EXPECT_EQ(previous, picture);
  // An empty rectangle still counts as success.
  ASSERT_TRUE(upload_pixels(texture, picture, kW, kH, previous)) << "nothing changed";
  SDL_RenderTexture(canvas.renderer(), texture, nullptr, nullptr);
  // Canvas and texture have equal sizes, so picture index 10 * kW + 20 lands at x 20, y 10.
  EXPECT_EQ(canvas.pixel(20, 10), 0xFF0000u);
  EXPECT_EQ(canvas.pixel(21, 10), 0x336699u);
  EXPECT_EQ(canvas.pixel(0, 0), 0x336699u);
  SDL_DestroyTexture(texture);
}

}  // namespace
}  // namespace tamrok
