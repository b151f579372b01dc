// Developer tool: plays a scripted stroke (press, drag 200 texels in a gentle wave with the brush
// pitched, the pressure swelling and thinning out, lift) through the brush head and the simulation,
// headless, started as the program starts, and writes to the output folder:
//   footprint-NNN.png  per frame, around the brush: what the deposition draws (the link mesh in blue,
//                      the tuft skins below the paper in dark blue while the brush dabs), the skins
//                      below the paper in grey, every tuft's contact outline (green), its front and
//                      back contours (orange, purple) and the deposit rectangle (red)
//   painted.png        the paint and settled paint of the active layer over white, whole paper
//   screen.png         the screen cache's picture at the viewer size (what a user sees)
//   thumb-layer0.png   the active layer's thumbnail; mainthumb.png the whole-view thumbnail
//   screen-dried.png   the screen picture again after 600 more frames, while the stroke dries (the
//                      water total and the wet area are printed every 100 frames)
//
//   lw_brushplay [output folder] [paper texels]      (default: current folder, 512)
//   lw_brushplay OUTDIR --gallery: gallery.png, a contact sheet of seven scripted marks on rough paper,
//                      left to right, top to bottom: a wet wash, a dry-brush stroke, a pressure-tapered
//                      stroke, a side stroke, wet-on-wet, a glaze over a dry wash, a granulating wash
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BrushPlayer.h"
#include "GLMatLibPingPong.h"
#include "uCacheManager.h"
#include "uFlowProbe.h"
#include "uGLContext.h"
#include "uPaintSettler.h"
#include "uPaper.h"
#include "uPrompter.h"

#include "../ToolArgs.h"

using namespace lw;

namespace {

// An RGB picture, three bytes per pixel, that starts out white. Set drops pixels outside the
// picture, so the line drawing needs no clipping of its own.
struct TImage {
    int W = 0, H = 0;
    std::vector<unsigned char> Rgb;
    void Init(int w, int h) { W = w, H = h, Rgb.assign(size_t(w) * size_t(h) * 3, 255); }
    void Set(int x, int y, glm::vec3 c) {
        if (x < 0 || y < 0 || x >= W || y >= H) return;
        unsigned char* p = &Rgb[(size_t(y) * size_t(W) + size_t(x)) * 3];
        // Rounds to the nearest byte after clamping: 0.6 becomes 153, and 1.2 becomes 255.
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<unsigned char>(std::nearbyint(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
    }
};

// Writes to a temporary name and renames at the end, so the final name never holds a half-written
// picture. The 0 passed as row stride means tightly packed rows.
bool WritePNG(const std::filesystem::path& file, const TPixels32& p) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(p.Width);
    img.height = static_cast<png_uint_32>(p.Height);
    img.format = PNG_FORMAT_BGRA;
    const std::filesystem::path tmp = file.string() + ".tmp";
    const bool ok = png_image_write_to_file(&img, tmp.c_str(), 0, p.Pixels.data(), 0, nullptr) != 0;
    if (!ok) {
        std::fprintf(stderr, "Cannot write %s: %s\n", file.c_str(), img.message);
        return false;
    }
    std::filesystem::rename(tmp, file);
    return true;
}

// The same temporary-then-rename scheme for the RGB pictures, through libpng's row interface.
bool WritePNG(const std::filesystem::path& file, const TImage& img) {
    const std::filesystem::path tmp = file.string() + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors in the calls below by jumping back to this setjmp, which then returns
    // non-zero and leads into the clean-up. The null tests must stand before it because png_jmpbuf
    // needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::filesystem::remove(tmp);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, img.W, img.H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.H; ++y)
        png_write_row(png, const_cast<png_bytep>(&img.Rgb[size_t(y) * size_t(img.W) * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show only here. The file gets
    // its final name only if this succeeds.
    const bool ok = std::fclose(f) == 0;
    if (ok) std::filesystem::rename(tmp, file);
    return ok;
}

// Scene (x, z) -> pixel of an image showing the window [cx - half, cx + half] around the stroke.
struct TView {
    float CX = 0, CZ = 0, Half = 1;
    int Size = 512;
    // A larger z lies higher in the picture. With CX = 0, Half = 0.35 and Size = 512, x = 0 maps
    // to 256 and x = 0.35 to 512, just past the last column.
    glm::vec2 Px(float x, float z) const {
        return {(x - CX + Half) / (2 * Half) * float(Size), (CZ + Half - z) / (2 * Half) * float(Size)};
    }
};

// Blends a triangle over the picture. It writes the bytes directly instead of through Set, so
// clipping the bounding box to the picture is what keeps it within the buffer.
void FillTriangle(TImage& img, glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec3 col, float alpha) {
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(img.W - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(img.H - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    // Twice the signed area of the triangle p, q, r; the sign tells on which side of the line p-q
    // the point r lies.
    auto edge = [](glm::vec2 p, glm::vec2 q, glm::vec2 r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    const float area = edge(a, b, c);
    // Strips contain triangles without area at their joins; skipping them also avoids a division
    // by zero below.
    if (std::fabs(area) < 1e-9f) return;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            // Dividing by the signed area makes the three weights sum to 1 and cancels the
            // winding, so both orientations fill. For (0,0), (4,0), (0,4) and the pixel centre
            // (0.5,0.5) they are 0.75, 0.125 and 0.125.
            const float w0 = edge(b, c, p) / area, w1 = edge(c, a, p) / area, w2 = edge(a, b, p) / area;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            unsigned char* px = &img.Rgb[(size_t(y) * size_t(img.W) + size_t(x)) * 3];
            // On white, a colour value of 0.6 at alpha 0.5 gives 127.5 + 76.5 = 204. Overlapping
            // triangles blend again and come out stronger.
            for (int k = 0; k < 3; ++k)
                px[k] = static_cast<unsigned char>(
                    std::nearbyint(float(px[k]) * (1 - alpha) + col[k] * 255 * alpha));
        }
}

void DrawStrips(TImage& img, const TView& v, const TTuftMesh& mesh, bool belowOnly, glm::vec3 fixedColor,
                float alpha, bool useVertexColor) {
    // Walks the visible objects of the mesh and reads each object's vertices as one strip, so no
    // triangle joins two objects.
    for (int o = 0; o < mesh.ObjectCount(); ++o) {
        const TTuftMeshObject& obj = mesh.Object(o);
        if (!obj.Visible) continue;
        for (size_t i = 2; i < obj.Data.size(); ++i) {
            const TTuftMeshVertexData &a = obj.Data[i - 2], &b = obj.Data[i - 1], &c = obj.Data[i];
            // All three corners must be below the paper plane y = 0; a triangle that crosses it is
            // left out.
            if (belowOnly && !(a.Vertex.y < 0 && b.Vertex.y < 0 && c.Vertex.y < 0)) continue;
            // A triangle is filled flat, so with vertex colours its first corner decides.
            const glm::vec3 col = useVertexColor ? glm::vec3(a.Color) : fixedColor;
            FillTriangle(img, v.Px(a.Vertex.x, a.Vertex.z), v.Px(b.Vertex.x, b.Vertex.z),
                         v.Px(c.Vertex.x, c.Vertex.z), col, alpha);
        }
    }
}

void DrawLine(TImage& img, glm::vec2 a, glm::vec2 b, glm::vec3 col) {
    // One step more than the longer axis distance keeps the steps under a pixel, so the line has
    // no gaps, and keeps n above 0 for equal ends. From (10,10) to (13,11), n is 4 and five points
    // are set.
    const int n = int(std::ceil(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)))) + 1;
    for (int k = 0; k <= n; ++k) {
        const glm::vec2 p = a + (b - a) * (float(k) / float(n));
        img.Set(int(p.x), int(p.y), col);
    }
}

// A closed outline of hull nodes.
void DrawOutline(TImage& img, const TView& v, const TCHPointList& nodes, glm::vec3 col, bool closed) {
    // Four nodes give four lines when closed, the last one wrapping to node 0, and three when
    // open. An empty list draws nothing either way.
    for (int i = 0; i + (closed ? 0 : 1) < nodes.Count(); ++i) {
        const TTuftMeshVertexData& a = nodes[i];
        const TTuftMeshVertexData& b = nodes[nodes.NextIndexWrap(i)];
        DrawLine(img, v.Px(a.Vertex.x, a.Vertex.z), v.Px(b.Vertex.x, b.Vertex.z), col);
    }
}

void DrawRect(TImage& img, const TView& v, const TSceneSpaceRect& r, glm::vec3 col) {
    if (r.IsEmpty()) return;
    // Top is the larger z, so it maps to the smaller row; the loops below rely on a being the
    // upper left corner and b the lower right.
    const glm::vec2 a = v.Px(r.Left, r.Top), b = v.Px(r.Right, r.Bottom);
    for (int x = int(a.x); x <= int(b.x); ++x)
        img.Set(x, int(a.y), col), img.Set(x, int(b.y), col);
    for (int y = int(a.y); y <= int(b.y); ++y)
        img.Set(int(a.x), y, col), img.Set(int(b.x), y, col);
}


// ---------------------------------------------------------------------------------------------------
// Gallery: seven scripted marks, each on its own paper, on one contact sheet.

float GalleryHash(int x, int y) {
    // Mixes the coordinates into a repeatable value from 0 to 1, so the relief is the same in each
    // run. The arithmetic is unsigned because its overflow has to wrap, and negative coordinates
    // convert without trouble.
    uint32_t v = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    v = (v ^ (v >> 13)) * 1274126177u;
    return float((v ^ (v >> 16)) & 0xffff) / 65535.0f;
}

// Cold-press relief: value noise over cells of 3 and 1.5 texels, height in red.
float GalleryRelief(int x, int y) {
    // Blends the hashes of the four surrounding cell corners linearly, first along x and then
    // along y. For x = 4 in cells of 3 texels, that is cell 1, a third of the way to cell 2.
    auto noise = [](float fx, float fy) {
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const float tx = fx - float(x0), ty = fy - float(y0);
        const float a = GalleryHash(x0, y0) + (GalleryHash(x0 + 1, y0) - GalleryHash(x0, y0)) * tx;
        const float b = GalleryHash(x0, y0 + 1) + (GalleryHash(x0 + 1, y0 + 1) - GalleryHash(x0, y0 + 1)) * tx;
        return a + (b - a) * ty;
    };
    // The weights add up to 1, so the height stays within 0 to 1 like the hashes.
    return 0.6f * noise(float(x) / 3.0f, float(y) / 3.0f) + 0.4f * noise(float(x) / 1.5f, float(y) / 1.5f);
}

// Replaces the whole height texture with the relief, four floats per texel. It has to run before
// the strokes, which are meant to meet this paper.
void MakeGalleryPaper(TGLTexture& hf) {
    const int w = hf.Width(), h = hf.Height();
    std::vector<float> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = GalleryRelief(x, y);
            p[3] = 1.0f;
        }
    hf.WriteRegion(0, 0, w, h, ttFloat, px.data());
}

// The panels fill this by position, so the order of the fields matters: {0, 90} sets Turn and {0,
// 0, false, true} sets Taper. Inserting or moving a field would change the strokes without a
// compile error.
struct TGalleryStroke {
    float OffsetZ = 0;       // scene units
    float Turn = 0;          // 90: the brush moves sideways (a side stroke)
    bool Across = false;     // drawn along z instead of x
    bool Taper = false;      // pressure 0.2 -> 1 -> 0.2 along the stroke
    int Texels = 170;
};

void PlayGalleryStroke(TBrushPlayer& player, int size, const TGalleryStroke& g) {
    std::vector<TPoseSample> s = ScriptedStroke(player.PaperScene(), size, g.Texels, 40);
    // The drag takes the indices 8 to 47: three hover and five press poses come before it, and 40
    // is the drag length passed above. These numbers must change together with ScriptedStroke.
    const int first = 8, last = 8 + 40 - 1;
    for (int i = 0; i < int(s.size()); ++i) {
        TPoseSample& p = s[size_t(i)];
        p.Z += g.OffsetZ;
        p.Turn = g.Turn;
        // The swap comes after the offset, so OffsetZ shifts a stroke drawn across along x. The
        // extra 90 degrees turn the brush with its path.
        if (g.Across) {
            std::swap(p.X, p.Z);
            p.Turn += 90;
        }
        // Only the drag is reshaped: the pressure is 0.2 at t = 0, 1 at t = 0.5 and 0.2 again at t
        // = 1. The press and lift poses keep the scripted values.
        if (g.Taper && i >= first && i <= last) {
            const float t = float(i - first) / float(last - first);
            p.Pressure = 0.2f + 0.8f * (1.0f - std::fabs(2.0f * t - 1.0f));
        }
    }
    for (const TPoseSample& p : s)
        player.Play(p);
}

// The paint of the active layer over the paper, as films (density -ln(colour) x amount): settled
// paint, then the wet paint; the paper shaded by its relief.
void CompositePanel(TImage& sheet, int ox, int oy, int size) {
    // Reads whatever paper is current, so it must be called while the panel's player is still
    // alive.
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    const std::vector<glm::vec4> paint = FlowReadTexels(*set.PaintMap->PingTex(0));
    const std::vector<glm::vec4> dry = FlowReadTexels(*set.DryPaint->PingTex(0));
    const TDim2D pd = set.PaintMap->PingTex(0)->Dim(), dd = set.DryPaint->PingTex(0)->Dim();
    // Computes the colour to the power of the amount: 0.5 stays 0.5 at amount 1, becomes 1 (no
    // film) at amount 0 and about 0.35 at the limit of 1.5. The lower clamp on the colour keeps
    // log away from 0, where it would be infinite.
    auto film = [](glm::vec4 c) {
        const glm::vec3 col = glm::clamp(glm::vec3(c), glm::vec3(1.0f / 255.0f), glm::vec3(1.0f));
        return glm::exp(glm::log(col) * std::clamp(c.a, 0.0f, 1.5f));
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The paint and settled-paint maps may differ in size from the panel and from each
            // other, so each gets its own nearest-texel lookup.
            const int px = x * pd.Width / size, py = y * pd.Height / size;
            const int dx = x * dd.Width / size, dy = y * dd.Height / size;
            // The relief shades the paper between 0.94 and 1.0. The films multiply this base, so
            // the grain also shows through the paint.
            glm::vec3 c(0.97f + 0.06f * (GalleryRelief(px, py) - 0.5f));
            c *= film(dry[size_t(dy) * size_t(dd.Width) + size_t(dx)]);
            c *= film(paint[size_t(py) * size_t(pd.Width) + size_t(px)]);
            sheet.Set(ox + x, oy + y, c);
        }
}

int WriteGallery(const std::filesystem::path& out) {
    // The sheet is 1024 by 512 pixels with eight cells; the seven panels leave the last one white.
    constexpr int kSize = 256, kCols = 4, kRows = 2;
    TImage sheet;
    sheet.Init(kSize * kCols, kSize * kRows);
    const glm::vec4 ultramarine(0.15f, 0.25f, 0.75f, 1.0f), alizarin(0.8f, 0.12f, 0.25f, 1.0f),
        yellow(0.95f, 0.8f, 0.15f, 1.0f), sepia(0.45f, 0.3f, 0.2f, 1.0f);
    struct TPanel {
        const char* Name;
        std::function<void(TBrushPlayer&)> Paint;
    };
    auto wetness = [](TBrushPlayer& p, float w) { p.Head().BrushLoading->MasterWetness().SetWetness(w); };
    auto colour = [](TBrushPlayer& p, glm::vec4 c) { p.Head().BrushLoading->UserSetSingleColor(c); };
    // The setting alone is not enough: the head is updated and its raised height worked out again,
    // the same two calls the player's constructor makes after shaping the tufts. Play takes its
    // hover height from the head.
    auto bigBrush = [](TBrushPlayer& p) {
        p.Sim().Settings.SetFloat(TBrushCtl::FrameSlider_Brush_Size, 6.0f);
        p.Head().PhysicsUpdate(false);
        p.Head().GetUpHeight(0.3f, true);
    };
    // Lays ten bands, from z = -0.9 to 0.9 in steps of 0.2; the limit of 0.91 leaves room for
    // rounding in the sum. The bands follow each other without extra steps between them.
    auto wash = [&](TBrushPlayer& p, glm::vec4 c) {
        colour(p, c);
        wetness(p, 0.6f);
        bigBrush(p);
        // Strokes that overlap while wet: on dry paper a stroke stays where it was laid, so a wash
        // is painted as one, band by band.
        for (float z = -0.9f; z <= 0.91f; z += 0.2f)
            PlayGalleryStroke(p, kSize, {z});
    };
    // The entries fill the sheet in this order, which the list at the top of the tool also gives.
    // They capture the helpers above by reference, so the table must not outlive this function.
    const TPanel panels[] = {
        {"wet wash", [&](TBrushPlayer& p) {
             // Granulation is 0 here and 1 in the last panel, with the same wash and colour, so
             // the two can be compared.
             p.Sim().Settings.SetFloat(TPaperMatCtl::FrameImageSlider_Granulation, 0.0f);
             wash(p, ultramarine);
             p.Steps(200);
         }},
        {"dry brush", [&](TBrushPlayer& p) {
             colour(p, sepia);
             wetness(p, 0.16f);
             p.Sim().Settings.SetFloat(TBrushCtl::FrameSlider_Feibai, 0.7f);
             bigBrush(p);
             PlayGalleryStroke(p, kSize, {});
             p.Steps(30);
         }},
        {"pressure taper", [&](TBrushPlayer& p) {
             // Neither the wetness nor the brush size is set, so this stroke runs with the values
             // from the start-up.
             colour(p, alizarin);
             PlayGalleryStroke(p, kSize, {0, 0, false, true});
             p.Steps(60);
         }},
        {"side stroke", [&](TBrushPlayer& p) {
             colour(p, sepia);
             wetness(p, 0.2f);
             bigBrush(p);
             PlayGalleryStroke(p, kSize, {0, 90});
             p.Steps(30);
         }},
        {"wet on wet", [&](TBrushPlayer& p) {
             // The red stroke crosses the yellow directly after the last band, with no steps in
             // between for the wash to dry.
             wash(p, yellow);
             colour(p, alizarin);
             wetness(p, 0.6f);
             PlayGalleryStroke(p, kSize, {0, 0, true});
             p.Steps(200);
         }},
        {"glaze over a dry wash", [&](TBrushPlayer& p) {
             wash(p, yellow);
             p.Steps(300);
             // Settling comes after 300 steps of rest and before the blue is loaded, so it acts on
             // the yellow wash alone.
             PaintSettler->SettlePaint(1.0f, false, false);
             colour(p, ultramarine);
             wetness(p, 0.5f);
             PlayGalleryStroke(p, kSize, {0, 0, true});
             p.Steps(200);
         }},
        {"granulating wash", [&](TBrushPlayer& p) {
             p.Sim().Settings.SetFloat(TPaperMatCtl::FrameImageSlider_Granulation, 1.0f);
             wash(p, ultramarine);
             p.Steps(300);
         }},
    };
    int i = 0;
    for (const TPanel& panel : panels) {
        // Each panel gets a new player, destroyed at the end of the pass, so no paint carries over
        // to the next. The panel has to be read into the sheet before that.
        TBrushPlayer player(kSize);
        MakeGalleryPaper(player.Sim().Tex("MLInput", "PaperHeightField"));
        panel.Paint(player);
        // Panel index 5 goes to column 1, row 1, so its corner is at (256, 256).
        CompositePanel(sheet, (i % kCols) * kSize, (i / kCols) * kSize, kSize);
        std::printf("panel %d: %s\n", i + 1, panel.Name);
        ++i;
    }
    // The grey dividers are drawn last because the panels fill their cells to the edge and would
    // cover them.
    for (int x = 0; x < sheet.W; ++x)
        sheet.Set(x, kSize, glm::vec3(0.6f));
    for (int c = 1; c < kCols; ++c)
        for (int y = 0; y < sheet.H; ++y)
            sheet.Set(c * kSize, y, glm::vec3(0.6f));
    return WritePNG(out / "gallery.png", sheet) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : ".";
    // Sizes below 128 are raised to 128. For "--gallery" atoi gives 0 and so 128, which goes
    // unused because the gallery branch returns first.
    const int size = argc > 2 ? std::max(128, std::atoi(argv[2])) : 512;
    if (!lw::tools::PrepareOutputFolder(out, "lw_brushplay [output folder] [paper texels | --gallery]")) return 2;
    // The context must be current before a player is built, since the start-up already needs the
    // GPU. Declared ahead of the player, it is also released after it.
    auto ctx = TGLContext::CreateHeadless();
    ctx->MakeCurrent();
    // Takes the place of interactive prompts for the whole run. It is declared before the scope
    // object that refers to it, so it outlives it.
    TScriptedPrompter prompter;
    TScopedPrompter scoped{prompter};
    if (argc > 2 && std::string(argv[2]) == "--gallery") return WriteGallery(out);

    TBrushPlayer player(size);
    TBrushHead& head = player.Head();
    const std::vector<TPoseSample> script = ScriptedStroke(player.PaperScene(), size, 200, 40);
    // A window 0.7 scene units wide on 512 pixels; its centre is set again for each frame.
    TView view{0, 0, 0.35f, 512};
    int frame = 0, touching = 0, written = 0, dabs = 0;
    for (const TPoseSample& p : script) {
        player.Play(p);
        // Asked after Play, because the answer belongs to the step that has just run.
        const bool skins = player.MainMeshInUse();
        dabs += skins;
        // The window follows the brush, so the brush stays in the middle and the deposit moves
        // past it.
        view.CX = p.X, view.CZ = p.Z;
        TImage img;
        img.Init(view.Size, view.Size);
        // Later drawing covers earlier drawing: the grey skins go first, then what is deposited,
        // then the outlines, which must stay readable on top.
        DrawStrips(img, view, player.MainMesh(), true, {0.6f, 0.6f, 0.6f}, 0.5f, false);
        DrawStrips(img, view, player.LinkMesh(), false, {0.1f, 0.25f, 0.8f}, 0.8f, false);
        if (skins) DrawStrips(img, view, player.MainMesh(), true, {0.05f, 0.1f, 0.45f}, 0.8f, false);
        DrawRect(img, view, head.BoundingRect.FDepositRect, {0.9f, 0.1f, 0.1f});
        for (int i = 0; i < head.Tufts->Count(); ++i) {
            if (!(*head.Tufts)[i].Enabled()) continue;
            const TFootprint& fp = (*head.Tufts)[i].Surface->LinkMesh->FCurrFootprint;
            DrawOutline(img, view, fp.FFullHull.Nodes, {0.0f, 0.6f, 0.0f}, true);
            DrawOutline(img, view, fp.FHalfHullFront.Nodes, {1.0f, 0.5f, 0.0f}, false);
            DrawOutline(img, view, fp.FHalfHullBack.Nodes, {0.6f, 0.0f, 0.6f}, false);
        }
        char name[64];
        std::snprintf(name, sizeof name, "footprint-%03d.png", frame);
        // WritePNG's result adds 1 for a picture written and 0 for a failure; the exit code is
        // worked out from these sums.
        written += WritePNG(out / name, img);
        touching += head.IsTouching();
        std::printf("frame %3d  pressure %.2f  touching %d  dab %d  curvature %.3f  footprint %d\n", frame,
                    double(p.Pressure), int(head.IsTouching()), int(skins),
                    double(head.MainTuft().Skeleton->GetCurvature()),
                    head.BoundingRect.FootprintRect().Size());
        ++frame;
    }
    // Lets the paint flow for 30 more steps before the maps are read.
    player.Steps(30);
    // Setting the variable to any value, even an empty one, prints the channel sums of the
    // simulation's maps. The sums use absolute values so that opposite signs do not cancel out.
    if (std::getenv("BRUSHPLAY_DEBUG")) {
        const TActiveLayerMLPPSet st = Paper->LayerManager->ActiveMLPPSet();
        auto sum = [](TGLTexture& t) {
            glm::vec4 a(0.0f);
            for (const glm::vec4& v : FlowReadTexels(t))
                a += glm::abs(v);
            return a;
        };
        for (auto [n, t] : std::vector<std::pair<const char*, TGLTexture*>>{
                 {"PaintMap", st.PaintMap->PingTex(0)},
                 {"Dist0", st.LBM->PingTex(1)},
                 {"Mask", st.WetMask->PingTex(0)},
                 {"DryPaint", st.DryPaint->PingTex(0)},
                 {"DryMask", st.DryPaint->PingTex(1)},
                 {"SupPaint", &player.Sim().Tex("MLPaintMap2", "SupPaintMap")}}) {
            const glm::vec4 a = sum(*t);
            std::printf("%s %g %g %g %g\n", n, double(a.r), double(a.g), double(a.b), double(a.a));
        }
    }

    // The painted result over white paper (the paint map and the settled paint), whole paper.
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    const std::vector<glm::vec4> paint = FlowReadTexels(*set.PaintMap->PingTex(0));
    const std::vector<glm::vec4> dry = FlowReadTexels(*set.DryPaint->PingTex(0));
    const TDim2D paintDim = set.PaintMap->PingTex(0)->Dim();
    const TDim2D dryDim = set.DryPaint->PingTex(0)->Dim();
    TImage img;
    img.Init(paintDim.Width, paintDim.Height);
    double covered = 0;
    for (int y = 0; y < paintDim.Height; ++y)
        for (int x = 0; x < paintDim.Width; ++x) {
            const glm::vec4 p = paint[size_t(y) * size_t(paintDim.Width) + size_t(x)];
            // Nearest-texel lookup for a settled-paint map of another size: if it is half as wide
            // as the paint map, x = 300 reads its column 150.
            const int dx = x * dryDim.Width / paintDim.Width, dy = y * dryDim.Height / paintDim.Height;
            const glm::vec4 d = dry[size_t(dy) * size_t(dryDim.Width) + size_t(dx)];
            // Settled paint is mixed over white by its alpha, and the wet paint over that. This is
            // plain mixing, unlike the multiplied films of the gallery.
            glm::vec3 c = glm::mix(glm::vec3(1.0f), glm::vec3(d), std::clamp(d.a, 0.0f, 1.0f));
            // Cover grows with the amount but never passes 1: an amount of 0.5 covers about 63
            // percent and 1 about 86 percent. Negative amounts count as none.
            const float cover = 1.0f - std::exp(-2.0f * std::max(p.a, 0.0f));
            c = glm::mix(c, glm::vec3(p), cover);
            // Counts texels covered by more than 5 percent, which is an amount above roughly
            // 0.026. Only wet paint counts here, not settled paint.
            covered += cover > 0.05f;
            img.Set(x, y, c);
        }
    written += WritePNG(out / "painted.png", img);

    // What a user sees: the screen cache's picture, and the thumbnails.
    int pictures = 0;
    TPixels32 screen;
    const TDim2D viewer = player.Sim().Host.ViewerSize;
    if (ScreenCaching &&
        ScreenCaching->RenderToBitmap(viewer.Width, viewer.Height, screen, false, false, false))
        pictures += WritePNG(out / "screen.png", screen);
    else
        std::fprintf(stderr, "Screen cache render failed: %s\n",
                     ScreenCaching ? ScreenCaching->LastRenderError.c_str() : "no screen cache");
    if (Thumbnailing2) {
        // The thumbnailer is enabled and marked ready before the render is asked for. If the
        // object does not exist, its picture is missing from the count and the tool returns 1.
        Thumbnailing2->SetEnabled(true);
        Thumbnailing2->Ready = true;
        Thumbnailing2->RenderNow(true);
        pictures += WritePNG(out / "thumb-layer0.png", Thumbnailing2->CreateBitmapFromThumb2(0, 128, 256));
    }
    if (Thumbnailing) {
        Thumbnailing->SetEnabled(true);
        Thumbnailing->Ready = true;
        Thumbnailing->RenderNow(true);
        pictures +=
            WritePNG(out / "mainthumb.png", player.Sim().Tex("MLThumbnails", "MainThumb").ToPixels32());
    }

    // Drying: 600 frames after the stroke.
    auto drying = [&set](int after) {
        // Sums the positive parts of the red and blue channels of Dist0Map as water, and counts as
        // wet the texels whose mask is at least 0.5. The textures are looked up afresh at each
        // call, since steps run between the calls.
        double water = 0;
        for (const glm::vec4& v : FlowReadTexels(*set.LBM->PingTex(set.LBM->IndexOf("Dist0Map"))))
            water += std::max(v.r, 0.0f) + std::max(v.b, 0.0f);
        int wet = 0;
        for (const glm::vec4& v : FlowReadTexels(*set.WetMask->PingTex(set.WetMask->IndexOf("MaskMap"))))
            wet += v.r >= 0.5f;
        std::printf("drying: %3d frames after the stroke  water %.3f  wet area %d texels\n", after, water, wet);
    };
    // The starting value, taken after the 30 steps that followed the stroke; the loop then adds
    // six readings up to frame 600.
    drying(0);
    for (int i = 1; i <= 6; ++i) {
        player.Steps(100);
        drying(i * 100);
    }
    // Reuses the bitmap of the first screen picture, which has been written to disk by now.
    if (ScreenCaching && ScreenCaching->RenderToBitmap(viewer.Width, viewer.Height, screen, false, false, false))
        pictures += WritePNG(out / "screen-dried.png", screen);
    std::printf("%d frames, %d touching, %d dabs, %d PNGs written to %s; paint covers %.0f texels\n", frame,
                touching, dabs, written + pictures, out.c_str(), covered);
    // Success needs one footprint per pose plus painted.png, so 53 poses must give 54 files, and
    // four pictures: the screen, the two thumbnails and the dried screen. A single failed write
    // makes the tool return 1.
    return written == frame + 1 && pictures == 4 ? 0 : 1;
}
