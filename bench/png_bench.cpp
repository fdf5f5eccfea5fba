// PNG sheets against the deflate floor. One page of a full 16/9 harp song: the median time
// from song to PNG bytes, beside the median time of zlib's level-6 deflate of that page's own
// pixel rows, measured in this process; prints their ratio (aim: at most 1.5). Then the same
// page encoded with each PNG row filter (size and time), and a 15-page song rendered with two
// encoding threads and with one: wall times and the peak memory of a process doing only that
// (aim: at most 100 MB).
// Usage: build/png_bench [repetitions]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "model/song.h"
#include "model/theme_assets.h"
#include "parsers/song_parser.h"
#include "render/png/png_song_renderer.h"
#include "support/output.h"
#include "support/raster/picture.h"

namespace {

using tavri::model::InputMode;
using tavri::render::ByteBuffer;
using tavri::render::png::PngSongRenderer;
using tavri::support::raster::Picture;
using tavri::support::raster::RowFilter;

// Nine icons a line, as many as a 16/9 line holds beside a repeat mark: single keys, chords,
// quick runs, a pause and a repeat.
constexpr const char* ICON_LINE = "A1 B2C3 A3-B3-C3 . C5*2 B4A2 b1 A4-C2 C1B1A1";

tavri::model::Song harp_song(int lines) {
    std::vector<std::string> text{"#$Title: Benchmark", "#$Artist: png bench"};
    for (int i = 0; i < lines; ++i) {
        text.emplace_back(ICON_LINE);
    }
    tavri::parsers::SongParser parser(InputMode::TAVRI, "en_US");
    return parser.parse_song(text, "C");
}

double seconds_of(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median_seconds(int repetitions, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        times.push_back(seconds_of(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<std::uint8_t> render_pages(const tavri::model::theme::ThemeAssets& assets,
                                       tavri::model::Song& song, int threads,
                                       std::size_t* pages = nullptr) {
    PngSongRenderer renderer(assets, "en_US", 16.0 / 9.0, std::nullopt, "light",
                             [](std::string_view) {});
    renderer.set_encoding_threads(threads);
    const auto buffers = renderer.write_buffers(song).value();
    if (pages != nullptr) {
        *pages = buffers.size();
    }
    return std::get<ByteBuffer>(buffers.front()).bytes;
}

// Runs the work in a child process; returns its peak resident memory in megabytes.
double peak_megabytes_of(const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        work();
        std::_Exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const tavri::model::theme::ThemeAssets assets(tavri::model::theme::default_resource_root(),
                                                  tavri::support::print, "en_US");

    // Five lines of nine harps fill a 16/9 page.
    tavri::model::Song page_song = harp_song(5);
    std::size_t pages = 0;
    const std::vector<std::uint8_t> file = render_pages(assets, page_song, 2, &pages);
    const double render = median_seconds(repetitions, [&] { render_pages(assets, page_song, 2); });
    const Picture page = Picture::decode_png(file).value();
    const std::vector<std::uint8_t> rows = page.raw_rows();
    std::size_t deflated = 0;
    const double deflate = median_seconds(
        repetitions, [&] { deflated = tavri::support::raster::deflate_bytes(rows, 6).size(); });
    std::printf(
        "one page (%zu page, %dx%d): song to PNG %.1f ms (%zu bytes); deflate of its "
        "pixels %.1f ms (%zu bytes); ratio %.2f\n",
        pages, page.width(), page.height(), render * 1000, file.size(), deflate * 1000, deflated,
        render / deflate);

    const struct {
        const char* name;
        RowFilter filter;
    } filters[] = {{"none", RowFilter::NONE},   {"sub", RowFilter::SUB},
                   {"up", RowFilter::UP},       {"average", RowFilter::AVERAGE},
                   {"paeth", RowFilter::PAETH}, {"adaptive", RowFilter::ADAPTIVE}};
    for (const auto& f : filters) {
        std::size_t size = 0;
        const double time = median_seconds(
            repetitions, [&] { size = page.encode_png({.filter = f.filter}).size(); });
        std::printf("  filter %-8s %7.1f ms  %.2f x deflate  %8zu bytes\n", f.name, time * 1000,
                    time / deflate, size);
    }

    tavri::model::Song long_song = harp_song(90);
    for (const int threads : {2, 1}) {
        std::size_t long_pages = 0;
        const double wall = median_seconds(std::max(1, repetitions / 3), [&] {
            render_pages(assets, long_song, threads, &long_pages);
        });
        const double peak = peak_megabytes_of([&] {
            tavri::model::Song fresh = harp_song(90);
            render_pages(assets, fresh, threads);
        });
        std::printf("%zu pages, %d encoding thread%s: wall %.0f ms; peak memory %.1f MB\n",
                    long_pages, threads, threads > 1 ? "s" : "", wall * 1000, peak);
    }
    return 0;
}
