// Text recognition against the command-line tools, and image preparation on a 12-megapixel
// buffer. Pages are rendered here (cairo, pango) like the tests' fixtures.
//   one clean A4 page (2480 × 3508 PNG): ocr_image vs `tesseract page.png - -l fra+eng` (goal 1.0x)
//   the same page upside down (up to 6 passes); one scanned PDF page vs pdftoppm + tesseract
// OpenMP: both sides run under the same OMP_THREAD_LIMIT, printed first.
#include <cstdio>
#include <random>

#include "bench_util.h"
#include "fixtures.h"
#include "imageprep/imageprep.h"
#include "ocr/ocr.h"

using namespace vantry;
using namespace vantry::ocr::fixtures;

int main() {
    const char* omp = std::getenv("OMP_THREAD_LIMIT");
    std::printf("OMP_THREAD_LIMIT=%s\n", omp ? omp : "(unset: OpenMP's default)");
    if (!bench::have_tool("tesseract") || !bench::have_tool("pdftoppm")) {
        std::fprintf(stderr, "tesseract and pdftoppm are needed (scripts/install.sh)\n");
        return 1;
    }
    bench::TempDir dir("ocr");
    const std::string page = dir.path() + "/page.png", down = dir.path() + "/down.png", pdf = dir.path() + "/scan.pdf";
    const Image a4 = invoice_page(2480, 3508);
    write_file(page, encode(a4, Format::png));
    write_file(down, encode(turned(a4, 2), Format::png));
    scanned_pdf(pdf, {a4}, 595, 842);
    const std::string cli = " - -l fra+eng";

    std::printf("clean A4 page, 2480 x 3508\n");
    double ours = bench::median_seconds([&] { (void)ocr::ocr_image(page); }, 3);
    double tess = bench::median_seconds([&] { bench::shell("tesseract " + bench::quoted(page) + cli); }, 3);
    bench::print_ratio("ocr_image (engines built per call)", ours, "tesseract -l fra+eng", tess);
    ocr::Engines kept = ocr::installed_engines();
    double warm = bench::median_seconds([&] { (void)ocr::ocr_image(kept, page); }, 3);
    bench::print_ratio("ocr_image (engines kept loaded)", warm, "tesseract -l fra+eng", tess);

    std::printf("the same page upside down\n");
    ours = bench::median_seconds([&] { (void)ocr::ocr_image(kept, down); }, 1);
    tess = bench::median_seconds([&] { bench::shell("tesseract " + bench::quoted(down) + cli); }, 1);
    bench::print_ratio("ocr_image (read by the 180 pass)", ours, "tesseract (reads nothing)", tess);

    std::printf("one scanned PDF page (A4)\n");
    ours = bench::median_seconds([&] { (void)ocr::ocr_file(kept, pdf); }, 3);
    const std::string png_prefix = dir.path() + "/p";
    tess = bench::median_seconds(
        [&] {
            bench::shell("pdftoppm -png -singlefile -scale-to-x 1800 -scale-to-y -1 " + bench::quoted(pdf) + " " +
                         bench::quoted(png_prefix));
            bench::shell("tesseract " + bench::quoted(png_prefix + ".png") + cli);
        },
        3);
    bench::print_ratio("ocr_file", ours, "pdftoppm + tesseract", tess);

    std::printf("image preparation, 4000 x 3000 (aim: tens of milliseconds)\n");
    const size_t w = 4000, h = 3000;
    std::vector<uint8_t> bgra(w * h * 4);
    std::mt19937 rng(1);
    for (auto& v : bgra) v = uint8_t(200 + rng() % 56);
    const std::vector<uint8_t> gray = imageprep::to_gray(bgra);
    auto report = [](const char* name, double s) { std::printf("  %-22s %8.1f ms\n", name, s * 1000); };
    report("to_gray", bench::median_seconds([&] { (void)imageprep::to_gray(bgra); }));
    report("gray_to_bgra", bench::median_seconds([&] { (void)imageprep::gray_to_bgra(gray); }));
    report("normalize_document", bench::median_seconds([&] { (void)imageprep::normalize_document(gray, w, h); }));
    report("sharpen", bench::median_seconds([&] { (void)imageprep::sharpen(gray, w, h); }));
    report("rotate90", bench::median_seconds([&] { (void)imageprep::rotate90(gray, w, h); }));
    report("paper_ratio", bench::median_seconds([&] { (void)imageprep::paper_ratio(bgra); }));
    report("flat_ratio", bench::median_seconds([&] { (void)imageprep::flat_ratio(bgra, w, h); }));
    return 0;
}
