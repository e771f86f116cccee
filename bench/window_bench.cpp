// The window tier of the benchmarks: the page's own measures, run in the real window (WebKitGTK's
// JavaScriptCore and the same WebAssembly engine) under Xvfb on the heavy record, each line beside the
// Chromium figure of the same run; and the memory of all the window's processes (resident and proportional)
// at the lock screen, with the heavy record's month view open, after 200 edits and after 20 view switches.
// Usage (make bench): dbus-run-session -- scripts/with-display build/window_bench BUILD_DIR

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "window_driver.hpp"

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace arvelo::host::testing;

namespace {

fs::path buildDir;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- Memory of the window's processes ----

struct ProcessMemory {
    int pid;
    std::string name;
    long rssKb = 0;
    long pssKb = 0;
    long anonymousPssKb = 0;
};

int parentOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name stands in parentheses and may hold blanks: the fields after its closing one are fixed.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    int parent = -1;
    rest >> state >> parent;
    return parent;
}

// This process and all it started (the web process, the network process, a sandbox's helpers).
std::vector<int> windowProcesses() {
    std::vector<int> found{static_cast<int>(getpid())};
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
            const int pid = std::stoi(name);
            if (parentOf(pid) == found[i] && std::find(found.begin(), found.end(), pid) == found.end()) found.push_back(pid);
        }
    }
    return found;
}

ProcessMemory memoryOf(int pid) {
    ProcessMemory memory{pid, readText("/proc/" + std::to_string(pid) + "/comm")};
    if (!memory.name.empty() && memory.name.back() == '\n') memory.name.pop_back();
    std::istringstream rollup(readText("/proc/" + std::to_string(pid) + "/smaps_rollup"));
    for (std::string line; std::getline(rollup, line);) {
        long value = 0;
        if (std::sscanf(line.c_str(), "Rss: %ld kB", &value) == 1) memory.rssKb = value;
        if (std::sscanf(line.c_str(), "Pss: %ld kB", &value) == 1) memory.pssKb = value;
        if (std::sscanf(line.c_str(), "Pss_Anon: %ld kB", &value) == 1) memory.anonymousPssKb = value;
    }
    return memory;
}

// One memory line: the total and each process, after the window has had a moment to settle.
void memoryLine(const std::string& label) {
    spinFor(std::chrono::milliseconds(3000));
    long rss = 0;
    long pss = 0;
    long anonymous = 0;
    std::ostringstream parts;
    for (int pid : windowProcesses()) {
        const ProcessMemory memory = memoryOf(pid);
        if (memory.rssKb == 0) continue;  // a helper that holds nothing of its own
        rss += memory.rssKb;
        pss += memory.pssKb;
        anonymous += memory.anonymousPssKb;
        parts << " · " << memory.name << " " << memory.pssKb / 1024 << "/" << memory.rssKb / 1024;
    }
    // The anonymous part is what the processes allocated; the rest is mapped libraries and fonts.
    std::printf("%-44s PSS %ld MB (%ld MB anonymous), RSS %ld MB (PSS/RSS MB:%s)\n", label.c_str(), pss / 1024,
                anonymous / 1024, rss / 1024, parts.str().c_str());
    std::fflush(stdout);
}

// ---- Timings ----

json chromium;

void timingLine(const std::string& label, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%-44s median %.2f ms, min %.2f ms, max %.2f ms over %zu samples", label.c_str(), median, times.front(),
                times.back(), times.size());
    if (chromium.contains(label)) {
        const double other = chromium[label].get<double>();
        std::printf(" | Chromium %.2f ms, ratio %.2f", other, median / other);
    }
    std::printf("\n");
    std::fflush(stdout);
}

std::vector<double> timesOf(const json& value) { return value.get<std::vector<double>>(); }

// Runs `body` (an async function body) and answers its JSON result; the bench stops on a failed script.
json evaluate(WebKitWebView* view, const std::string& body) {
    const JsResult result = runJs(view, body);
    if (!result.ok) throw std::runtime_error("script failed: " + result.value.substr(0, 400));
    return result.value == "undefined" ? json() : json::parse(result.value);
}

bool waitFor(WebKitWebView* view, const std::string& condition, std::chrono::milliseconds limit = 60s) {
    return spinUntil([&] { return runJs(view, "return Boolean(" + condition + ")").value == "true"; }, limit);
}

TEST(WindowBench, PageLinesAndMemoryInTheRealWindow) {
    const json inputs = json::parse(readText(buildDir / "window-bench-inputs.json"));
    chromium = json::parse(readText(buildDir / "bench-page.json"));
    const std::string heavyText = readText(buildDir / "heavy-fixture.json");
    const std::string icalText = readText(buildDir / "heavy-vacations.ics");
    const fs::path dataDir = fs::temp_directory_path() / ("arvelo-window-bench-" + std::to_string(getpid()));
    fs::remove_all(dataDir);

    auto shell = openTestShell(dataDir);
    ASSERT_TRUE(shell);
    WebKitWebView* view = shell->view();
    std::printf("window tier (WebKitGTK under Xvfb, heavy record %zu KB):\n", heavyText.size() / 1024);
    memoryLine("memory at the lock screen");

    // The engine's lines, on a fresh engine instance through the page's own modules.
    const json figures = evaluate(view, "return (" + inputs["measures"]["engine"].get<std::string>() + ")(" +
                                            json({{"text", heavyText}, {"ical", icalText}}).dump() + ")");
    timingLine("key derivation (PBKDF2, 600000 iterations)", timesOf(figures["keyDerivation"]));
    timingLine("upload of the whole record", timesOf(figures["upload"]));
    timingLine("computeMonth (oktober)", timesOf(figures["month"]));
    timingLine("computeOverview", timesOf(figures["overview"]));
    timingLine("computeMonth, runs 751–1000", timesOf(figures["monthLater"]));
    timingLine("computeOverview, runs 41–80", timesOf(figures["overviewLater"]));

    // Page start: the page's own clock when the engine is first seen ready. The old page is marked, so that
    // only the new one's answer counts; the loop looks every 20 ms and leaves the page alone in between.
    std::vector<double> starts;
    for (int i = 0; i < 10; ++i) {
        evaluate(view, "window.beforeReload = true; return null");
        webkit_web_view_reload(view);
        double ready = 0;
        ASSERT_TRUE(spinUntil(
            [&] {
                spinFor(std::chrono::milliseconds(20));
                const JsResult seen = runJs(view, "return !window.beforeReload && document.documentElement.dataset.engine "
                                                  "=== 'ready' ? performance.now() : 0");
                ready = seen.ok ? std::atof(seen.value.c_str()) : 0;
                return ready > 0;
            },
            60s));
        starts.push_back(ready);
    }
    timingLine("page start (navigation to engine ready)", starts);

    // The heavy record stored as the product stores it, then unlocked by the password.
    const std::string storeRecord =
        "localStorage.clear(); localStorage.setItem('stundenwacht-auth-v1', " + json(inputs["storage"]["auth"]).dump() +
        "); localStorage.setItem('stundenwacht-encrypted-state-v1', " + json(inputs["storage"]["payload"]).dump() +
        "); return null";
    const auto unlockHeavyRecord = [&](WebKitWebView* in) {
        evaluate(in, storeRecord);
        webkit_web_view_reload(in);
        spinUntil([&] { return !webkit_web_view_is_loading(in); }, 30s);
        if (!waitFor(in, "document.documentElement.dataset.engine === 'ready'")) throw std::runtime_error("no engine");
        evaluate(in, "document.getElementById('authPassword').value = " + json(inputs["password"]).dump() + "; return null");
        return evaluate(in, "return (" + inputs["measures"]["unlock"].get<std::string>() + ")()").get<double>();
    };
    std::vector<double> unlocks;
    for (int i = 0; i < 5; ++i) unlocks.push_back(unlockHeavyRecord(view));
    timingLine("unlock of the heavy record", unlocks);

    // The memory lines follow a user's day in a fresh window: one unlock, the month view, then the edits. The
    // lines above leave the web process holding what their hundreds of engine runs and reloads allocated.
    shell.reset();
    spinFor(std::chrono::milliseconds(300));
    shell = openTestShell(dataDir);
    ASSERT_TRUE(shell);
    view = shell->view();
    unlockHeavyRecord(view);
    // The notices a first unlock shows are confirmed one by one, as a user has them.
    for (int i = 0; i < 3; ++i) {
        evaluate(view, "const button = [...document.querySelectorAll('#warningsContent button')].find((b) => "
                       "b.textContent.trim() === 'Gesehen'); button?.click(); return null");
        spinFor(std::chrono::milliseconds(200));
    }

    // The month view's lines.
    evaluate(view, "document.querySelector('.nav-button[data-view=month]').click(); const select = "
                   "document.getElementById('monthSelect'); select.value = 'oktober'; select.dispatchEvent(new "
                   "Event('change', { bubbles: true })); return null");
    if (!waitFor(view, "document.querySelector('#monthContent tr[data-entry] input.entry-to:not([disabled])')")) {
        captureScreen("window-bench-month.png");
        FAIL() << "the month view did not show October's entries";
    }
    memoryLine("memory, heavy record's month view open");
    std::printf("%-44s %s\n", "engine's WebAssembly memory (MB)",
                evaluate(view, "const view = globalThis.arvelo.engine().module.inputBuffer(0); "
                               "return Math.round(view.buffer.byteLength / 1048576)").dump().c_str());
    const json monthView = evaluate(view, "return (" + inputs["measures"]["monthView"].get<std::string>() + ")()");
    EXPECT_EQ(monthView["stored"], "15:45");
    timingLine("month view: redraw after a time edit", timesOf(monthView["edit"]));
    timingLine("month view: first draw of a month", timesOf(monthView["draw"]));
    timingLine("dashboard draw (month view to dashboard)", timesOf(monthView["dashboard"]));
    timingLine("warnings page draw (fresh items)", timesOf(monthView["warnings"]));

    // 200 edits of a time pair through the view, then 20 view switches. JavaScriptCore collects late, so the
    // line after the edits holds their garbage too; what the switches do not give back is kept memory (the
    // page tier's lines after a full collection show what the page itself keeps).
    evaluate(view, "document.querySelector('.nav-button[data-view=month]').click(); const select = "
                   "document.getElementById('monthSelect'); select.value = 'oktober'; select.dispatchEvent(new "
                   "Event('change', { bubbles: true })); return null");
    ASSERT_TRUE(waitFor(view, "document.querySelector('#monthContent tr[data-entry] input.entry-to:not([disabled])')"));
    // ARVELO_BENCH_EDITS sets another count, to tell kept memory (it grows with the count) from garbage.
    const int edits = std::getenv("ARVELO_BENCH_EDITS") ? std::atoi(std::getenv("ARVELO_BENCH_EDITS")) : 200;
    memoryLine("memory before the edits");
    evaluate(view, "return (" + inputs["measures"]["edits"].get<std::string>() + ")(" + std::to_string(edits) + ")");
    memoryLine("memory after " + std::to_string(edits) + " edits");
    evaluate(view, R"(
        const views = ['dashboard', 'month', 'warnings', 'schedule', 'settings', 'observations', 'selfReflection',
          'export', 'help', 'info'];
        for (let i = 0; i < 20; i++) {
          document.querySelector(`.nav-button[data-view=${views[i % views.length]}]`).click();
          await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        }
        return null;)");
    memoryLine("memory after 20 view switches");

    shell.reset();
    spinFor(std::chrono::milliseconds(300));
    fs::remove_all(dataDir);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    buildDir = argc > 1 ? argv[1] : "build";
    return RUN_ALL_TESTS();
}
