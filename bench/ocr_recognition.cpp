// Text recognition through the document worker the program starts against the command-line
// tools, and image preparation on a 12-megapixel buffer. Pages are rendered here (cairo, pango)
// like the tests' fixtures.
//   one clean A4 page (2480 × 3508 PNG): a fresh worker vs `tesseract page.png - -l fra` (goal 1.0x),
//   whole processes, interleaved rounds after a warm-up, medians; then a kept worker
//   the same page upside down; one scanned PDF page vs pdftoppm + tesseract
// Both sides run with one OpenMP thread, as the pool gives its workers. A read that finds too
// few of the page's words ends the bench.
#include <cstdio>
#include <random>

#include "bench_util.h"
#include "extract/worker_pool.h"
#include "fixtures.h"
#include "imageprep/imageprep.h"
#include "platform/child_process.h"

using namespace vantry;
using namespace vantry::ocr::fixtures;

namespace {

std::vector<std::string> one_thread_env() {
    auto env = platform::current_environment();
    std::erase_if(env, [](const std::string& e) { return e.starts_with("OMP_THREAD_LIMIT="); });
    env.emplace_back("OMP_THREAD_LIMIT=1");
    return env;
}

void run_tool(const std::vector<std::string>& argv) {
    platform::ChildSpec spec;
    spec.program = argv[0];
    spec.argv = argv;
    spec.env = one_thread_env();
    auto r = platform::spawn_child(spec);
    if (!r.child) bench::fail(argv[0] + ": " + r.error_text());
    auto exit = r.child->wait_for(std::chrono::minutes(2));
    if (!exit || exit->signaled || exit->code != 0) bench::fail(argv[0] + " failed");
}

// The job on the given worker; at least `min_words` of the invoice's chosen words or the bench fails.
void read_on(extract::WorkerPool& pool, extract::JobKind kind, const std::string& path, int min_words) {
    auto a = pool.run({kind, 2000, path}, std::chrono::minutes(2));
    if (!a) bench::fail("the worker gave no answer for " + path);
    if (chosen_found(a->text) < min_words) bench::fail("the worker read too little of " + path + ": " + a->text);
}

void fresh_read(extract::JobKind kind, const std::string& path, int min_words) {
    extract::WorkerPool pool;
    read_on(pool, kind, path, min_words);
}

}  // namespace

int main() {
    if (!bench::have_tool("tesseract") || !bench::have_tool("pdftoppm")) bench::fail("tesseract and pdftoppm are needed (scripts/install.sh)");
    bench::TempDir dir("ocr");
    const std::string page = dir.path() + "/page.png", down = dir.path() + "/down.png", pdf = dir.path() + "/scan.pdf";
    const Image a4 = invoice_page(2480, 3508);
    write_file(page, encode(a4, Format::png));
    write_file(down, encode(turned(a4, 2), Format::png));
    scanned_pdf(pdf, {a4}, 595, 842);
    const std::string tesseract = "/usr/bin/tesseract", pdftoppm = "/usr/bin/pdftoppm";
    using extract::JobKind;

    std::printf("clean A4 page, 2480 x 3508, whole processes, 7 interleaved rounds after a warm-up\n");
    auto t = bench::interleaved_medians({[&] { fresh_read(JobKind::image_read, page, 8); },
                                         [&] { run_tool({tesseract, page, "-", "-l", "fra"}); }},
                                        7);
    bench::print_ratio("a fresh worker", t[0], "tesseract -l fra", t[1]);
    std::printf("  goal: within 1.0x of tesseract -l fra: %.2fx\n", t[0] / t[1]);
    extract::WorkerPool kept;
    read_on(kept, JobKind::image_read, page, 8);
    t = bench::interleaved_medians({[&] { read_on(kept, JobKind::image_read, page, 8); },
                                    [&] { run_tool({tesseract, page, "-", "-l", "fra"}); }},
                                   5);
    bench::print_ratio("a kept worker (engines loaded)", t[0], "tesseract -l fra", t[1]);

    std::printf("the same page upside down\n");
    t = bench::interleaved_medians({[&] { read_on(kept, JobKind::image_read, down, 8); },
                                    [&] { run_tool({tesseract, down, "-", "-l", "fra"}); }},
                                   3);
    bench::print_ratio("a kept worker (turned upright)", t[0], "tesseract (reads it turned)", t[1]);

    std::printf("one scanned PDF page (A4)\n");
    const std::string png_prefix = dir.path() + "/p";
    t = bench::interleaved_medians(
        {[&] { read_on(kept, JobKind::file_read, pdf, 8); },
         [&] {
             run_tool({pdftoppm, "-png", "-singlefile", "-scale-to-x", "1800", "-scale-to-y", "-1", pdf, png_prefix});
             run_tool({tesseract, png_prefix + ".png", "-", "-l", "fra"});
         }},
        5);
    bench::print_ratio("a kept worker", t[0], "pdftoppm + tesseract", t[1]);

    std::printf("image preparation, 4000 x 3000 (aim: tens of milliseconds)\n");
    const size_t w = 4000, h = 3000;
    std::vector<uint8_t> bgra(w * h * 4);
    std::mt19937 rng(1);
    for (auto& v : bgra) v = uint8_t(200 + rng() % 56);
    const std::vector<uint8_t> gray = imageprep::to_gray(bgra);
    auto report = [](const char* name, const std::function<void()>& fn) {
        std::printf("  %-22s %8.1f ms\n", name, bench::median_seconds(fn) * 1000);
    };
    report("to_gray", [&] { (void)imageprep::to_gray(bgra); });
    report("gray_to_bgra", [&] { (void)imageprep::gray_to_bgra(gray); });
    report("normalize_document", [&] { (void)imageprep::normalize_document(gray, w, h); });
    report("sharpen", [&] { (void)imageprep::sharpen(gray, w, h); });
    report("rotate90", [&] { (void)imageprep::rotate90(gray, w, h); });
    report("paper_ratio", [&] { (void)imageprep::paper_ratio(bgra); });
    report("flat_ratio", [&] { (void)imageprep::flat_ratio(bgra, w, h); });
    return 0;
}
