// The cloud-save merge of the service at growing list sizes: the stored save holds N level ids,
// the upload N more of which half are new, so the merge makes a union of 1.5 N ids. "scan" is
// the former merge, which looked each id up in the list built so far; "hashed" is today's,
// with and without the stored-save cap. The text is parsed and written as the service does.
//
//   server_save_merge [--no-scan] [N...]      (default 5000 35000 70000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/saves/save_cap.hpp"
#include "server/saves/save_merge.hpp"

namespace {

using nlohmann::json;

std::string save_text(int first, int count) {
    json ids = json::array();
    for (int id = first; id < first + count; ++id) ids.push_back(id);
    return json{{"current_level", 3}, {"highest_level", 3}, {"completed_level_ids", ids}}.dump();
}

// The former union: a scan of the output for every element.
std::string scan_merge(const std::string& stored_text, const std::string& upload_text) {
    const json stored = json::parse(stored_text);
    const json upload = json::parse(upload_text);
    json merged = upload;
    json out = json::array();
    for (const json* list : {&stored["completed_level_ids"], &upload["completed_level_ids"]})
        for (const json& item : *list)
            if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    merged["completed_level_ids"] = out;
    return merged.dump();
}

std::string hashed_merge(const std::string& stored, const std::string& upload, std::size_t cap) {
    return quillory::fitted_save_text(
        quillory::merge_save(json::parse(stored), json::parse(upload)), cap);
}

// The best of a few runs, in milliseconds; slow cases run once.
double best_ms(const std::function<std::string()>& merge) {
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < 9; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::string text = merge();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        best = std::min(best, ms);
        if (text.empty() || ms > 2000) break;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    bool scan_too = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-scan")
            scan_too = false;
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {5000, 35000, 70000};
    constexpr std::size_t kCap = 256 * 1024;
    std::printf("%8s %10s %10s %12s %14s %16s\n", "ids", "stored kB", "upload kB", "scan ms",
                "hashed ms", "hashed+cap ms");
    for (const int n : sizes) {
        const std::string stored = save_text(1, n);
        const std::string upload = save_text(n / 2 + 1, n);
        const double scan = scan_too ? best_ms([&] { return scan_merge(stored, upload); }) : 0;
        const double hashed = best_ms(
            [&] { return hashed_merge(stored, upload, std::numeric_limits<std::size_t>::max()); });
        const double capped = best_ms([&] { return hashed_merge(stored, upload, kCap); });
        std::printf("%8d %10.0f %10.0f %12.1f %14.2f %16.2f\n", n,
                    static_cast<double>(stored.size()) / 1024,
                    static_cast<double>(upload.size()) / 1024, scan, hashed, capped);
    }
    return 0;
}
