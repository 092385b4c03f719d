// tevlo_player_terrain_showcase <case>: the data builder writes the terrain
// showcase (-terrainShowcase, Tools/DataBuilder/TerrainTourBuilder.h: a
// terrain of four patches with one splat, seen straight down by an
// orthographic camera whose basemap distance reaches the patch below it
// only), the real player runs it headless, the camera's script saves the
// fourth frame, and that screenshot must equal the image this check builds
// within 2 per channel: the splat's texels, point-sampled, on the patch
// below the camera, and the base map the terrain computes on the CPU,
// filtered linearly, on the other three (the splat and its weights drop
// their pixels at upload: the base map comes from the scene's loading
// thread, and the log says nothing of pixels it could not get). On a
// difference both images are written into the test folder (TEVLO_TEST_TMP)
// as terrain-showcase-<case>-actual.png and -expected.png.
// The lower left quarter of the screen is the perspective camera's: the
// check traces a ray through every pixel onto the terrain's ridges as its
// four finest patches draw them, and takes the splat where the patch hit
// lies within the camera's basemap distance and the base map beyond; the
// background wherever the ray misses, so a crack between patches shows;
// and the billboard grass the check places itself (cell seeds, xorshift128)
// in front of whatever it hides, tinted, and still. The top camera sees no
// grass.
// Where an edge or texel border passes within an eighth of a pixel of a
// pixel's centre, what the scene shows there passes as well.
// The upper left strip is the stitch camera's, looking at the second
// terrain: the check traces its rays onto the ridges of the left half and
// the flat right half, all in the splat; along the column where the finer
// patches are stitched to the coarser ones, no pixel may show the
// background (the seam's raised samples, which only an unstitched finer
// side would draw, would open a crack there). The player's log must say
// that the patch renderer drew that camera's frame with the finest patches
// along the seam stitched on their +x side.
//   es3: the default settings (the ES 3.0 device);
//   es2: settings that allow only ES 2.0;
//   es3_threaded: ES 3.0 through the threaded client.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "Tools/DataBuilder/TerrainTourBuilder.h"
#include "Tools/DefaultScripts/ShowcaseScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
using S = TerrainShowcaseLayout;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The base map's texel: the splat texel the CPU blend samples at full
// weight, which keeps 255/256 of it.
float BaseTexel(int bx, int by, int k)
{
    const int R = S::kBaseMapResolution;
    bx = std::clamp(bx, 0, R - 1);
    by = std::clamp(by, 0, R - 1);
    // Two splat texels per tile of kTile units: a splat texel spans this
    // many base-map texels.
    const int span = int(float(R) * S::kTile / S::kSize / 2.0f);
    const int value = S::kTexels[(by / span) & 1][(bx / span) & 1][k];
    return float((value * 255) >> 8) / 255.0f;
}

// The terrain's colour at (u, v) of its square: the splat's texels,
// point-sampled, or the base map, filtered linearly with its edges clamped,
// lit by the ambient light: the device gets half of it and the shader
// doubles that.
void SurfaceColour(float u, float v, bool splat, unsigned char* out)
{
    float c[3];
    if (splat)
    {
        const float tiles = S::kSize / S::kTile;
        const int tx = int(std::floor(u * tiles * 2.0f)) & 1;
        const int ty = int(std::floor(v * tiles * 2.0f)) & 1;
        for (int k = 0; k < 3; ++k)
            c[k] = S::kTexels[ty][tx][k] / 255.0f;
    }
    else
    {
        const float su = u * S::kBaseMapResolution - 0.5f;
        const float sv = v * S::kBaseMapResolution - 0.5f;
        const int x0 = int(std::floor(su)), y0 = int(std::floor(sv));
        const float fx = su - float(x0), fy = sv - float(y0);
        for (int k = 0; k < 3; ++k)
        {
            const float bottom = BaseTexel(x0, y0, k) * (1 - fx) + BaseTexel(x0 + 1, y0, k) * fx;
            const float top = BaseTexel(x0, y0 + 1, k) * (1 - fx) + BaseTexel(x0 + 1, y0 + 1, k) * fx;
            c[k] = std::min(1.0f, (bottom * (1 - fy) + top * fy) * S::kAmbient * 0.5f * 2.0f);
        }
    }
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<unsigned char>(c[k] * 255.0f + 0.5f);
}

// The height of the ridges: odd sample columns one unit apart.
constexpr double kRidge = double(S::kHeight) * S::kBump / 32766.0;

// The height of the ridges at u across the terrain, as the heightmap
// interpolates its samples.
float RidgeHeightAt(float u)
{
    const float fx = std::clamp(u, 0.0f, 1.0f) * S::kSize;
    const int x = int(fx);
    const float dx = fx - float(x);
    const float h0 = (x & 1) != 0 ? float(kRidge) : 0.0f;
    const float h1 = ((x + 1) & 1) != 0 ? float(kRidge) : 0.0f;
    return h0 + dx * (h1 - h0);
}

// One quad of grass: its base point on the ground, in the terrain's frame.
struct Billboard
{
    double x, y, z;
};

// Where the grass stands: per density cell a generator (xorshift128) seeded
// by the patch, row and column, whose first two draws place the object in
// its cell, in single precision as the placement computes it.
std::vector<Billboard> PlaceBillboards()
{
    std::vector<Billboard> placed;
    const int cells = S::kDetailPatches * S::kDetailCells;
    const float pc = float(S::kDetailPatches);
    const float cell = 1.0f / (pc * float(S::kDetailCells));
    for (int cz = 0; cz < cells; ++cz)
        for (int cx = 0; cx < cells; ++cx)
        {
            if (!S::HasDetail(cx, cz))
                continue;
            const int x = cx / S::kDetailCells, k = cx % S::kDetailCells;
            const int y = cz / S::kDetailCells, j = cz % S::kDetailCells;
            uint32_t state[4];
            state[0] = (uint32_t(S::kDetailPatches) * uint32_t(x) + uint32_t(y)) * 1013u + uint32_t(j) * uint32_t(S::kDetailCells) + uint32_t(k);
            for (int n = 1; n < 4; ++n)
                state[n] = state[n - 1] * 1812433253u + 1u;
            const auto next = [&state]() {
                const uint32_t t = state[0] ^ (state[0] << 11);
                state[0] = state[1];
                state[1] = state[2];
                state[2] = state[3];
                state[3] = state[3] ^ (state[3] >> 19) ^ t ^ (t >> 8);
                return float(state[3] & 0x7FFFFFu) * (1.0f / 8388607.0f);
            };
            const float f1 = next();
            const float f2 = next();
            const float u = float(x) / pc + float(k) * cell + f1 * cell;
            const float v = float(y) / pc + float(j) * cell + f2 * cell;
            placed.push_back({double(u * S::kSize), double(RidgeHeightAt(u)), double(v * S::kSize)});
        }
    return placed;
}

// The grass colour at height fraction s of a quad: the quad's vertex colours
// (dark and clear at the foot, bright and opaque at the top) modulated by
// the object's colour, blended, and tinted by twice the waving tint; null
// above the cut-off of its alpha.
bool GrassColour(double s, unsigned char* out)
{
    // The renderer's "_Cutoff" on the interpolated alpha.
    if (s < 0.375)
        return false;
    const uint8_t foot[3] = {160, 160, 160};
    for (int k = 0; k < 3; ++k)
    {
        const int object = int(S::kDetailColor[k] * 255.0f + 0.5f);
        const double bottom = (foot[k] * (object + 1)) >> 8;
        const double top = (255 * (object + 1)) >> 8;
        const double tinted = (bottom + (top - bottom) * s) * 2.0 * S::kWavingTint[k];
        out[k] = static_cast<unsigned char>(std::lround(std::min(tinted, 255.0)));
    }
    return true;
}

// The perspective camera's view at screen point (px, py), in pixels from the
// lower left corner: the background, or the terrain where the ray lands, or
// the grass in front of it.
void PerspectiveColour(double px, double py, unsigned char* out)
{
    const double rx = S::kPerspectiveRect[0] * kWidth, ry = S::kPerspectiveRect[1] * kHeight;
    const double rw = S::kPerspectiveRect[2] * kWidth, rh = S::kPerspectiveRect[3] * kHeight;
    const double pi = 3.14159265358979;
    const double tanHalf = std::tan(S::kPerspectiveFov * 0.5 * pi / 180.0);
    const double sx = ((px - rx) / rw * 2.0 - 1.0) * tanHalf * (rw / rh);
    const double sy = ((py - ry) / rh * 2.0 - 1.0) * tanHalf;
    const double pitch = S::kPerspectivePitch * pi / 180.0;
    // Camera right (1, 0, 0), up (0, cos, sin), forward (0, -sin, cos).
    const double dx = sx;
    const double dy = sy * std::cos(pitch) - std::sin(pitch);
    const double dz = sy * std::sin(pitch) + std::cos(pitch);
    // In the terrain's frame, samples one unit apart.
    const double ox = S::kPerspectiveX - S::kX, oy = S::kPerspectiveY, oz = S::kPerspectiveZ - S::kZ;
    const int columns = int(S::kSize);
    double best = INFINITY, hitX = 0, hitZ = 0;
    for (int i = 0; i < columns; ++i)
    {
        // Column i's quads are one plane: y = a + b (x - i).
        const double a = (i & 1) != 0 ? kRidge : 0.0;
        const double b = (i & 1) != 0 ? -kRidge : kRidge;
        const double denominator = dy - b * dx;
        if (denominator == 0.0)
            continue;
        const double t = (a + b * (ox - i) - oy) / denominator;
        const double x = ox + t * dx, z = oz + t * dz;
        if (t > 0.0 && t < best && x >= i && x <= i + 1 && z >= 0.0 && z <= S::kSize)
        {
            best = t;
            hitX = x;
            hitZ = z;
        }
    }
    // The grass faces the camera: spread along its right (+x) and along its
    // up, tilted back by the pitch.
    static const std::vector<Billboard> billboards = PlaceBillboards();
    const double upY = std::cos(pitch), upZ = std::sin(pitch);
    const double normalY = -upZ, normalZ = upY;
    const double facing = dy * normalY + dz * normalZ;
    double grassT = best;
    unsigned char grass[3] = {0, 0, 0};
    for (const Billboard& b : billboards)
    {
        if (facing == 0.0)
            break;
        const double t = ((b.y - oy) * normalY + (b.z - oz) * normalZ) / facing;
        if (!(t > 0.0 && t < grassT))
            continue;
        const double hx = ox + t * dx - b.x, hy = oy + t * dy - b.y, hz = oz + t * dz - b.z;
        const double across = hx;
        const double along = hy * upY + hz * upZ;
        unsigned char colour[3];
        if (std::fabs(across) <= S::kDetailWidth * 0.5 && along >= 0.0 && along <= S::kDetailHeight &&
            GrassColour(along / S::kDetailHeight, colour))
        {
            grassT = t;
            std::copy(colour, colour + 3, grass);
        }
    }
    if (grassT < best)
    {
        std::copy(grass, grass + 3, out);
        return;
    }
    if (!std::isfinite(best))
    {
        std::copy(S::kBackground, S::kBackground + 3, out);
        return;
    }
    // The patch hit draws the splat when its box lies within the basemap
    // distance of the camera.
    const double half = S::kSize / 2.0;
    const double minX = hitX < half ? 0.0 : half, minZ = hitZ < half ? 0.0 : half;
    const auto excess = [](double p, double lo, double hi) { return p < lo ? lo - p : (p > hi ? p - hi : 0.0); };
    const double ex = excess(ox, minX, minX + half), ey = excess(oy, 0.0, kRidge), ez = excess(oz, minZ, minZ + half);
    const bool splat = ex * ex + ey * ey + ez * ez < double(S::kBasemapDistance) * S::kBasemapDistance;
    SurfaceColour(float(hitX / S::kSize), float(hitZ / S::kSize), splat, out);
}

// The height of the stitch terrain's sample column s as its drawn patches
// show it: the raised odd samples of the seam's column belong to no drawn
// vertex once the finer side is stitched.
double StitchSampleHeight(int s)
{
    return (s & 1) != 0 && s < S::kStitchRidgeColumns ? double(S::kHeight) * S::kStitchBump / 32766.0 : 0.0;
}

// Where the stitch camera's ray through screen point (px, py) meets the
// stitch terrain, in the terrain's frame: false when it misses.
bool StitchHit(double px, double py, double& hitX, double& hitZ)
{
    const double rx = S::kStitchRect[0] * kWidth, ry = S::kStitchRect[1] * kHeight;
    const double rw = S::kStitchRect[2] * kWidth, rh = S::kStitchRect[3] * kHeight;
    const double pi = 3.14159265358979;
    const double tanHalf = std::tan(S::kPerspectiveFov * 0.5 * pi / 180.0);
    const double sx = ((px - rx) / rw * 2.0 - 1.0) * tanHalf * (rw / rh);
    const double sy = ((py - ry) / rh * 2.0 - 1.0) * tanHalf;
    const double pitch = S::kPerspectivePitch * pi / 180.0;
    const double dx = sx;
    const double dy = sy * std::cos(pitch) - std::sin(pitch);
    const double dz = sy * std::sin(pitch) + std::cos(pitch);
    const double ox = S::kStitchCameraX - S::kStitchX, oy = S::kStitchCameraY, oz = S::kStitchCameraZ - S::kStitchZ;
    double best = INFINITY;
    for (int i = 0; i < int(S::kStitchSize); ++i)
    {
        // Column i's quads are one plane, whatever level draws them: the
        // heights change along x only, and the coarser half is flat.
        // Column 31's stitched triangles join its ridge to the even samples
        // of the seam, all in that plane.
        const double a = StitchSampleHeight(i);
        const double b = StitchSampleHeight(i + 1) - a;
        const double denominator = dy - b * dx;
        if (denominator == 0.0)
            continue;
        const double t = (a + b * (ox - i) - oy) / denominator;
        const double x = ox + t * dx, z = oz + t * dz;
        if (t > 0.0 && t < best && x >= i && x <= i + 1 && z >= 0.0 && z <= S::kStitchSize)
        {
            best = t;
            hitX = x;
            hitZ = z;
        }
    }
    return std::isfinite(best);
}

// The stitch camera's view: the splat's texels, point-sampled, where the
// ray lands, else the background.
void StitchColour(double px, double py, unsigned char* out)
{
    double x = 0.0, z = 0.0;
    if (!StitchHit(px, py, x, z))
    {
        std::copy(S::kBackground, S::kBackground + 3, out);
        return;
    }
    const double texel = S::kTile / 2.0;
    const int tx = int(std::floor(x / texel)) & 1;
    const int ty = int(std::floor(z / texel)) & 1;
    std::copy(S::kTexels[ty][tx], S::kTexels[ty][tx] + 3, out);
}

bool InStitchView(int x, int rowFromBottom)
{
    return x >= S::kStitchRect[0] * kWidth && x < (S::kStitchRect[0] + S::kStitchRect[2]) * kWidth && rowFromBottom >= S::kStitchRect[1] * kHeight &&
           rowFromBottom < (S::kStitchRect[1] + S::kStitchRect[3]) * kHeight;
}

bool InPerspectiveView(int x, int rowFromBottom)
{
    return x >= S::kPerspectiveRect[0] * kWidth && x < (S::kPerspectiveRect[0] + S::kPerspectiveRect[2]) * kWidth &&
           rowFromBottom >= S::kPerspectiveRect[1] * kHeight && rowFromBottom < (S::kPerspectiveRect[1] + S::kPerspectiveRect[3]) * kHeight;
}

// The screen seen at (jx, jy) pixels from every pixel's centre.
RgbImage ExpectedImage(double jx = 0.0, double jy = 0.0)
{
    RgbImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgb.resize(size_t(kWidth) * kHeight * 3);
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
        {
            unsigned char* pixel = &image.rgb[(size_t(row) * kWidth + size_t(x)) * 3];
            const int fromBottom = kHeight - 1 - row;
            if (InStitchView(x, fromBottom))
            {
                StitchColour(x + 0.5 + jx, fromBottom + 0.5 + jy, pixel);
                continue;
            }
            if (InPerspectiveView(x, fromBottom))
            {
                PerspectiveColour(x + 0.5 + jx, fromBottom + 0.5 + jy, pixel);
                continue;
            }
            std::copy(S::kBackground, S::kBackground + 3, pixel);
            // Screen rows from the top; +z is up on the screen.
            const float wx = S::kCameraX + (float(x) + 0.5f - kWidth / 2.0f) / S::kPixelsPerUnit;
            const float wz = S::kCameraZ + (kHeight / 2.0f - float(row) - 0.5f) / S::kPixelsPerUnit;
            const float u = (wx - S::kX) / S::kSize;
            const float v = (wz - S::kZ) / S::kSize;
            if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f))
                continue;
            // The patch below the camera draws the splat, the other three
            // the base map.
            SurfaceColour(u, v, u < 0.5f && v < 0.5f, pixel);
        }
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    ShowcaseRun run;
    if (const int status = RunShowcasePlayer(argc, argv, TEVLO_DATABUILDER_PATH, TEVLO_PLAYER_PATH, "-terrainShowcase", "terrain-showcase", run);
        status != 0)
        return status;
    if (run.output.find("Showcase: screenshot requested") == std::string::npos)
        return FailWithOutput("the showcase script asked for no screenshot", run.output);
    for (const char* problem : {"WARNING: Shader", "Unsupported: '", "Unable to find shaders used for the terrain engine", "Failed to get pixels of splat texture",
             "splatdatabase alphamap"})
        if (run.output.find(problem) != std::string::npos)
            return FailWithOutput(std::string("a problem in the log: ") + problem, run.output);
    // The patch renderer's own account of the stitch camera's frame: the
    // finer patches along the seam drawn with their +x side stitched.
    int stitchedPlusX = 0;
    for (const std::string& line : LinesAfterPrefix(run.output, "TerrainShowcase: Stitch Camera Stitch Terrain stitched patch "))
    {
        int x = 0, z = 0, level = 0, mask = 0;
        // Patches of the finest level are 16 quads across; the +x side is
        // bit 1 of the edge mask, clear when stitched.
        if (std::sscanf(line.c_str(), "%d %d level %d mask %d", &x, &z, &level, &mask) == 4 && level == 0 && x == S::kStitchRidgeColumns / 16 - 1 &&
            (mask & 2) == 0)
            ++stitchedPlusX;
    }
    if (stitchedPlusX == 0)
        return FailWithOutput("the stitch camera's frame drew no patch stitched along the seam", run.output);
    std::printf("the stitch camera's frame draws %d finest patches stitched along the seam\n", stitchedPlusX);

    // Along the seam (the quads on either side of it), no background.
    std::string shot;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(run.bundle) / "documents", error))
        if (entry.path().filename() == kShowcaseScreenshotFile)
            shot = entry.path().string();
    RgbImage actual;
    if (shot.empty() || !ReadRgbPng(shot, actual) || actual.width != kWidth || actual.height != kHeight)
        return FailWithOutput("no readable screenshot of the showcase", run.output);
    // The first seam pixel showing the background, if any; the comparison
    // below writes the images.
    std::string crack;
    int seamPixels = 0;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
        {
            double hx = 0.0, hz = 0.0;
            const int fromBottom = kHeight - 1 - row;
            if (!InStitchView(x, fromBottom) || !StitchHit(x + 0.5, fromBottom + 0.5, hx, hz) ||
                std::fabs(hx - S::kStitchRidgeColumns) > 1.0 || hz < 0.5 || hz > S::kStitchSize - 0.5)
                continue;
            ++seamPixels;
            const unsigned char* p = &actual.rgb[(size_t(row) * kWidth + size_t(x)) * 3];
            bool background = true;
            for (int k = 0; k < 3; ++k)
                background = background && std::abs(int(p[k]) - int(S::kBackground[k])) <= 2;
            if (background && crack.empty())
                crack = "the background shows through the stitched seam at pixel (" + std::to_string(x) + ", " + std::to_string(row) + ")";
        }
    if (seamPixels == 0)
        return FailWithOutput("the stitch camera sees no pixel of the seam", run.output);

    std::vector<RgbImage> nearby;
    for (const double jx : {-0.125, 0.125})
        for (const double jy : {-0.125, 0.125})
            nearby.push_back(ExpectedImage(jx, jy));
    const int status = CompareShowcaseScreenshot(run, kShowcaseScreenshotFile, ExpectedImage(), "terrain-showcase", nearby);
    if (!crack.empty())
        return FailWithOutput(crack, run.output);
    if (status != 0)
        return status;
    std::printf("no background along the stitched seam (%d pixels)\n", seamPixels);
    std::printf("the player's screenshot equals the terrain showcase's image (%dx%d)\n", kWidth, kHeight);
    return 0;
}
