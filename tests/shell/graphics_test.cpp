/*
 * Checks the choice between compositing and plain drawing: a renderer name is judged as software
 * or hardware, a preference is read from a file, and the two are combined, with an explicit
 * preference winning.
 */
#include "shell/graphics.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace vellumo::shell {
namespace {

// An empty name counts as software. The AMD name mentions LLVM yet is hardware, so that word alone
// must not decide.
TEST(Graphics, SoftwareRenderersAreKnownByName) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                             "Mesa X11 swrast", "SwiftShader Device", ""})
        EXPECT_TRUE(is_software_renderer(name)) << name;
    for (const char* name : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                             "NVIDIA GeForce RTX 3060/PCIe/SSE2", "virgl (Intel(R) Iris(R) Xe Graphics)"})
        EXPECT_FALSE(is_software_renderer(name)) << name;
}

TEST(Graphics, CompositingFollowsThePreferenceElseTheRenderer) {
    const std::optional<std::string> gpu = "Mesa Intel(R) UHD Graphics 620";
    const std::optional<std::string> software = "llvmpipe (LLVM 15.0.6, 256 bits)";
    EXPECT_TRUE(use_compositing(Acceleration::Automatic, gpu));
    EXPECT_FALSE(use_compositing(Acceleration::Automatic, software));
    // An unknown renderer is treated like a software one, unless the preference is On.
    EXPECT_FALSE(use_compositing(Acceleration::Automatic, std::nullopt));
    EXPECT_TRUE(use_compositing(Acceleration::On, software));
    EXPECT_TRUE(use_compositing(Acceleration::On, std::nullopt));
    EXPECT_FALSE(use_compositing(Acceleration::Off, gpu));
}

TEST(Graphics, ThePreferenceFileSaysOnOffOrNothing) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/vellumo-graphics-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::filesystem::path file = std::filesystem::path(dir) / "graphics.ini";
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // next read sees just the new text.
    const auto write = [&](const char* text) { std::ofstream(file) << text; };
    EXPECT_EQ(acceleration_preference(file), Acceleration::Automatic);  // no file
    write("[graphics]\nacceleration=on\n");
    EXPECT_EQ(acceleration_preference(file), Acceleration::On);
    write("[graphics]\nacceleration=off\n");
    EXPECT_EQ(acceleration_preference(file), Acceleration::Off);
    // An unknown value or an unreadable file falls back to Automatic, as a missing file does.
    write("[graphics]\nacceleration=sometimes\n");
    EXPECT_EQ(acceleration_preference(file), Acceleration::Automatic);
    write("not a key file \x01\n");
    EXPECT_EQ(acceleration_preference(file), Acceleration::Automatic);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vellumo::shell
