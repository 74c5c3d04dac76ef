/*
 * Compares where copies stood with where the server said their remotes were. ServerPaths and
 * CopiesInDump turn the two logs into positions by wall time, keyed by the same network ids.
 * BestFollowing then measures how far a copy is from its path, and StepsOf how evenly it moves.
 */
#include "tests/support/remote_paths.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace TestSupport {

using nlohmann::json;

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The path must not be empty. Times outside it give its first or last point. Between x = 0 at 10 s
// and x = 4 at 12 s, a time of 11 s has a share of 0.5 and gives x = 2.
Point At(const Path& path, double wall) {
    auto after = path.lower_bound(wall);
    if (after == path.begin()) return after->second;
    if (after == path.end()) return std::prev(after)->second;
    auto before = std::prev(after);
    double share = (wall - before->first) / (after->first - before->first);
    return {before->second.x + (after->second.x - before->second.x) * share,
            before->second.y + (after->second.y - before->second.y) * share};
}

std::map<std::string, Path> ServerPaths(const std::vector<json>& log) {
    auto isBatch = [](const json& line) {
        return line.value("event", "") == "sent" && line["name"] == "EntityTransformBatch";
    };
    double clockStart = 1e300;  // wall time of server time 0: the least delayed batch tells
    for (const json& line : log) {
        if (isBatch(line)) {
            // Server time 5000 ms logged at 105.2 s suggests a start of 100.2 s, and 6000 ms
            // logged at 106.05 s suggests 100.05 s. The smaller one holds the least delay and is
            // kept, so the first batch counts as made at 105.05 s.
            clockStart = std::min(clockStart, line["wall"].get<double>() - line["fields"]["serverTime"].get<double>() / 1000);
        }
    }
    std::map<std::string, Path> paths;
    for (const json& line : log) {
        if (!isBatch(line)) continue;
        const json& fields = line["fields"];
        double made = clockStart + fields["serverTime"].get<double>() / 1000;
        for (const json& entry : fields["entries"]) {
            paths[std::to_string(entry["netId"].get<uint64_t>())][made] = {entry["x"].get<double>(), entry["y"].get<double>()};
        }
    }
    return paths;
}

std::map<std::string, double> SentAt(const std::vector<json>& log, const std::string& message) {
    std::map<std::string, double> sent;
    for (const json& line : log) {
        if (line.value("event", "") != "sent" || line["name"] != message) continue;
        // When the same id was sent more than once, the last time is kept.
        sent[std::to_string(line["fields"]["netId"].get<uint64_t>())] = line["wall"];
    }
    return sent;
}

std::map<std::string, Sightings> CopiesInDump(const std::filesystem::path& dump, size_t& copiesInOneFrame) {
    std::map<std::string, Sightings> copies;
    copiesInOneFrame = 0;
    std::ifstream in(dump);
    for (std::string text; std::getline(in, text);) {
        json frame = json::parse(text);
        std::map<std::string, int> inFrame;
        for (const json& entity : frame["entities"]) {
            if (!entity.contains("netId")) continue;
            std::string id = entity["netId"];
            // Each copy after a remote's first in the frame adds one.
            if (++inFrame[id] > 1) ++copiesInOneFrame;
            copies[id].emplace_back(frame["wall"].get<double>(), Point{entity["x"].get<double>(), entity["y"].get<double>()});
        }
    }
    return copies;
}

// Tries delays in steps of 0.01 s and keeps the first with the least mean. Without sightings or a
// path the mean error stays at 1e9, so a missing copy cannot pass as a close one.
Following BestFollowing(const Sightings& seen, const Path& path) {
    Following best;
    if (seen.empty() || path.empty()) return best;
    for (double delay = 0; delay <= 0.8; delay += 0.01) {
        double sum = 0, worst = 0;
        for (const auto& [wall, at] : seen) {
            double error = Distance(at, At(path, wall - delay));
            sum += error;
            worst = std::max(worst, error);
        }
        if (sum / seen.size() < best.meanError) best = {sum / seen.size(), worst, delay};
    }
    return best;
}

Steps StepsOf(const Sightings& seen) {
    Steps steps;
    for (size_t k = 1; k < seen.size(); ++k) {
        double step = Distance(seen[k].second, seen[k - 1].second);
        // Spans two frames where there are two. With frames at 0, 0.05 and 0.1 s, a last step of
        // 0.6 m is spread over 0.1 * 60 = 6 frames and counts as 0.1 m.
        double since = seen[k].first - seen[k < 2 ? 0 : k - 2].first;
        // At least one frame, or a very short interval would enlarge the step.
        double frames = std::max(1.0, since * 60);
        steps.moving += step > 1e-4;
        steps.largest = std::max(steps.largest, step / frames);
    }
    return steps;
}

}  // namespace TestSupport
