// From launch to the page painting "Box 1": the real `orvanta` against a minimal Qt WebEngine window
// whose page holds nothing but that heading, served from its own URL scheme. Both are launched the
// same way (offscreen, DevTools open), found the same way, and asked the same question in their page,
// over interleaved pairs; the times are the page's own, from the launch. Prints each side's min and
// median and their ratio, and the same for the two clicks each page is then given (see Launch).
//
// The Editor's page shows a first frame made when it was built, before its script has run; the
// page's clock also gives the time the live page (its own heading and the stage's canvas) is there.
//
// A third launch in each round, not part of the ratio, puts the Editor's own build in the minimal
// window (no Shell, no service behind it): set against it, Orvanta's time is what the Shell adds, and
// its distance from the minimal window's is what the page itself costs.
//
// ORVANTA_BENCH_PAIRS sets the number of pairs (7 by default). The Shell launches its service on the
// fixed port, so run it where that port is free (inside `unshare --net` beside other suites).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devtools_client.h"
#include "shell_process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using orvanta::smoke::DevToolsClient;
using orvanta::smoke::ShellProcess;

namespace {

// Answers once an h2 reading "Box 1" is in the document, with the stage where the page has one, and
// the page has painted, with the wall-clock times, in milliseconds, of the start of the page's
// navigation, the end of its parsing (0 when that has not ended yet) and the first paint with content
// or, when the heading and the stage were seen arriving later, the first frame after them: where the
// time went. (A frame asked for after the heading alone can run before the page's style sheet has
// arrived and anything is painted.)
constexpr char kBoxOneShown[] = R"JS(new Promise((resolve) => {
  const painted = () => performance.getEntriesByName('first-contentful-paint')[0];
  const heading = () => [...document.querySelectorAll('h2')].some((h) => h.textContent === 'Box 1');
  const stage = () => !document.querySelector('.stage-holder') ||
    document.querySelector('svg.stage-sketch, canvas.lower-canvas') !== null;
  const observers = [];
  let there = heading() && stage() ? 0 : null;
  const finish = (at) => {
    const parsed = performance.getEntriesByType('navigation')[0]?.domContentLoadedEventEnd ?? 0;
    resolve({
      navigation: performance.timeOrigin,
      parsed: parsed > 0 ? performance.timeOrigin + parsed : 0,
      shown: performance.timeOrigin + at,
    });
  };
  const check = () => {
    if (there === null && heading() && stage()) there = performance.now();
    if (there === null || !painted()) return;
    observers.forEach((observer) => observer.disconnect());
    if (painted().startTime >= there) return finish(painted().startTime);
    requestAnimationFrame(() => finish(performance.now()));
  };
  observers.push(new MutationObserver(check), new PerformanceObserver(check));
  observers[0].observe(document, { subtree: true, childList: true, characterData: true });
  observers[1].observe({ type: 'paint', buffered: true });
  check();
}))JS";

// Then, as the page may show its first frame before its script has run: from now on, watches for the
// live page (its own "Box 1" heading and the stage's canvas) and keeps, as `__live`, the wall-clock
// time of a frame after it; and defines `__watchNamed(name)`, which from then on watches for the live
// page naming `name` in its heading, after which `__named(within)` answers the wall-clock time of the
// frame after that, or null when it has not come within `within` ms. Set before a click, so that the
// frame the click brings is the one seen.
constexpr char kWatchPage[] = R"JS((() => {
  const watch = (ready) => new Promise((resolve) => {
    const done = () => requestAnimationFrame(() => resolve(performance.timeOrigin + performance.now()));
    if (ready()) return done();
    const observer = new MutationObserver(() => {
      if (!ready()) return;
      observer.disconnect();
      done();
    });
    observer.observe(document, { subtree: true, childList: true, characterData: true });
  });
  const named = (name) => [...document.querySelectorAll('h2')].some((h) => h.textContent === name && !h.closest('[data-first-frame]'));
  window.__live = watch(() => named('Box 1') && document.querySelector('[data-testid=stage] canvas.lower-canvas') !== null);
  window.__watchNamed = (name) => {
    const seen = watch(() => named(name));
    window.__named = (within) => Promise.race([seen, new Promise((resolve) => setTimeout(() => resolve(null), within))]);
    return true;
  };
  return true;
})())JS";

// The middle of box tab "2" and of the stage's drawing (box 1 sits in its middle), as shown now, or
// null while either is missing.
constexpr char kClickPlaces[] = R"JS((() => {
  const middle = (element) => {
    const r = element.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  };
  const tab = [...document.querySelectorAll('.box-tabs button')].find((b) => b.textContent === '2');
  const stage = document.querySelector('[data-testid=stage] svg.stage-sketch, [data-testid=stage] canvas.upper-canvas, #stage');
  return tab && stage ? { tab: middle(tab), stage: middle(stage) } : null;
})())JS";

struct Program {
  const char* name;
  fs::path executable;
  std::string page_prefix;
  fs::path home;
  std::map<std::string, std::string> env;
  bool editor_page = true;
};

// One launch: milliseconds from it, by the page's clock, to the start of the page's navigation, the
// end of its parsing (negative: not yet), the paint showing "Box 1", the live page and the frame
// answering the second of two clicks: on box tab "2", clicked from the moment "Box 1" is shown until
// the heading names box 2, then on box 1 on the stage, until the heading names box 1 again.
struct Launch {
  double navigation = 0, parsed = 0, shown = 0, live = 0, interactive = 0;
};

double wall_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Clicks at the place of `where` until the live page names `name`, each click given a frame or two to
// show it; the wall-clock time of that frame, or nothing when the page could not be asked.
std::optional<double> click_until_named(DevToolsClient& page, const char* where, const std::string& name) {
  for (int attempt = 0; attempt < 2000; ++attempt) {
    const auto places = page.evaluate(kClickPlaces);
    if (!places.ok) return std::nullopt;
    if (!places.value.is_object()) continue;
    const auto& place = places.value[where];
    if (!page.evaluate("window.__watchNamed(" + json(name).dump() + ")").ok) return std::nullopt;
    for (const char* type : {"mousePressed", "mouseReleased"}) {
      const auto sent = page.call("Input.dispatchMouseEvent", {{"type", type},
                                                               {"x", place.value("x", 0.0)},
                                                               {"y", place.value("y", 0.0)},
                                                               {"button", "left"},
                                                               {"buttons", 1},
                                                               {"clickCount", 1}});
      if (!sent || sent->contains("error")) return std::nullopt;
    }
    const auto named = page.evaluate("window.__named(40)");
    if (!named.ok) return std::nullopt;
    if (named.value.is_number()) return named.value.get<double>();
  }
  return std::nullopt;
}

// Nothing when the program failed to show "Box 1" or to answer the clicks.
std::optional<Launch> launch(const Program& program) {
  ShellProcess process(program.executable, program.home);
  process.env = program.env;
  // The Shell turns the engine's sandbox off itself when it runs as root; the minimal window gets the
  // same flags from here, so both engines start alike.
  if (::geteuid() == 0) process.env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu --no-sandbox";
  const double started_wall = wall_ms();
  if (!process.start()) return std::nullopt;
  DevToolsClient page;
  std::optional<Launch> result;
  if (page.connect(process.devtools_port, program.page_prefix, 60s, 2ms)) {
    // A navigation under way replaces the document the question was asked in; ask again.
    for (int attempt = 0; attempt < 20 && !result; ++attempt) {
      const auto answer = page.evaluate(kBoxOneShown, 60s);
      if (!answer.ok || !answer.value.is_object()) continue;
      Launch l;
      l.navigation = answer.value.value("navigation", 0.0) - started_wall;
      l.parsed = answer.value.value("parsed", 0.0) - started_wall;
      l.shown = answer.value.value("shown", 0.0) - started_wall;
      if (!page.evaluate(kWatchPage).ok) continue;
      const auto box_two = click_until_named(page, "tab", "Box 2");
      const auto box_one = box_two ? click_until_named(page, "stage", "Box 1") : std::optional<double>();
      if (!box_one) continue;
      l.interactive = *box_one - started_wall;
      l.live = l.shown;
      if (program.editor_page) {
        const auto live = page.evaluate("window.__live", 60s);
        if (!live.ok || !live.value.is_number()) continue;
        l.live = live.value.get<double>() - started_wall;
      }
      result = l;
    }
  }
  if (!result)
    std::fprintf(stderr, "%s did not show Box 1:\n%s\n", program.name, process.stderr_text().c_str());
  process.signal(SIGTERM);
  if (!process.wait(30s)) std::fprintf(stderr, "%s did not end within 30 s of SIGTERM; killed\n", program.name);
  return result;
}

std::pair<double, double> min_and_median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {values.front(), median};
}

}  // namespace

int main() {
  int pairs = 7;
  if (const char* given = std::getenv("ORVANTA_BENCH_PAIRS")) pairs = std::max(1, std::atoi(given));
  const fs::path bin = ORVANTA_BIN_DIR;
  const fs::path root = orvanta::smoke::make_temp_dir("orvanta-bench-startup");
  if (root.empty()) {
    std::perror("Could not make a temporary folder");
    return 1;
  }
  // Each side keeps its home across runs, as a user's launch finds its profile from the last one.
  Program orvanta{"orvanta", bin / "orvanta", "orvanta://app/", root / "orvanta", {}};
  Program minimal{"minimal window", bin / "minimal-web-window", "minimal://app/", root / "minimal", {}, false};
  Program page_alone{"Editor page in the minimal window", bin / "minimal-web-window", "minimal://app/", root / "page-alone", {{"MINIMAL_WINDOW_PAGES", ORVANTA_EDITOR_DIST}}};
  for (const Program* p : {&orvanta, &minimal, &page_alone}) fs::create_directories(p->home);

  // One untimed launch each fills the profile and the file cache.
  if (!launch(orvanta) || !launch(minimal) || !launch(page_alone)) return 1;
  std::vector<Launch> ours, theirs, alone;
  for (int pair = 0; pair < pairs; ++pair) {
    // Rotate which side goes first, so none always inherits another's leftovers.
    std::vector<std::pair<const Program*, std::vector<Launch>*>> round{
        {&orvanta, &ours}, {&minimal, &theirs}, {&page_alone, &alone}};
    std::rotate(round.begin(), round.begin() + pair % round.size(), round.end());
    for (const auto& [program, runs] : round) {
      const auto run = launch(*program);
      if (!run) return 1;
      runs->push_back(*run);
    }
    std::printf(
        "pair %d: orvanta %.0f ms, minimal window %.0f ms (Editor page in it: %.0f ms); interactive: orvanta %.0f ms, "
        "minimal window %.0f ms (Editor page in it: %.0f ms)\n",
        pair + 1, ours.back().shown, theirs.back().shown, alone.back().shown, ours.back().interactive,
        theirs.back().interactive, alone.back().interactive);
  }
  fs::remove_all(root);

  const auto column = [](const std::vector<Launch>& runs, double Launch::*field) {
    std::vector<double> values;
    for (const auto& r : runs) values.push_back(r.*field);
    return min_and_median(values);
  };
  std::printf("\n| median ms from launch, page's clock | navigation starts | parsed | Box 1 | live page | interactive |\n");
  std::printf("|-------------------------------------|------------------:|-------:|------:|----------:|------------:|\n");
  for (const auto& [name, runs] : {std::pair{"Orvanta", &ours}, std::pair{"minimal window", &theirs},
                                   std::pair{"Editor page in the minimal window", &alone}}) {
    const double parsed = column(*runs, &Launch::parsed).second;
    std::printf("| %-35s | %17.0f | %6s | %5.0f | %9.0f | %11.0f |\n", name, column(*runs, &Launch::navigation).second,
                parsed < 0 ? "-" : std::to_string(static_cast<int>(parsed)).c_str(), column(*runs, &Launch::shown).second,
                column(*runs, &Launch::live).second, column(*runs, &Launch::interactive).second);
  }

  // From launch to the paint showing "Box 1", by the page's clock on every side.
  const auto [ours_min, ours_median] = column(ours, &Launch::shown);
  const auto [base_min, base_median] = column(theirs, &Launch::shown);
  const auto [alone_min, alone_median] = column(alone, &Launch::shown);
  std::printf("\n| launch to \"Box 1\" painted, %d pairs  | min ms | median ms |\n", pairs);
  std::printf("|---------------------------------------|-------:|----------:|\n");
  std::printf("| Orvanta                               | %6.0f | %9.0f |\n", ours_min, ours_median);
  std::printf("| minimal Qt WebEngine window           | %6.0f | %9.0f |\n", base_min, base_median);
  std::printf("| ratio (Orvanta/minimal)               | %6.2f | %9.2f |\n", ours_min / base_min, ours_median / base_median);
  std::printf("| Editor page in the minimal window     | %6.0f | %9.0f |\n", alone_min, alone_median);
  std::printf("| the page alone (it/minimal)           | %6.2f | %9.2f |\n", alone_min / base_min, alone_median / base_median);
  std::printf("| the Shell's part (Orvanta/page alone) | %6.2f | %9.2f |\n", ours_min / alone_min, ours_median / alone_median);
  const auto [live_min, live_median] = column(ours, &Launch::live);
  std::printf("| Orvanta's live page                   | %6.0f | %9.0f |\n", live_min, live_median);
  std::printf("| it / minimal window                   | %6.2f | %9.2f |\n", live_min / base_min, live_median / base_median);

  // From launch to the frame answering the second click, each side answering its own two clicks.
  const auto [clicked_min, clicked_median] = column(ours, &Launch::interactive);
  const auto [base_clicked_min, base_clicked_median] = column(theirs, &Launch::interactive);
  const auto [alone_clicked_min, alone_clicked_median] = column(alone, &Launch::interactive);
  std::printf("\n| launch to two clicks answered        | min ms | median ms |\n");
  std::printf("|---------------------------------------|-------:|----------:|\n");
  std::printf("| Orvanta                               | %6.0f | %9.0f |\n", clicked_min, clicked_median);
  std::printf("| minimal Qt WebEngine window           | %6.0f | %9.0f |\n", base_clicked_min, base_clicked_median);
  std::printf("| ratio (Orvanta/minimal)               | %6.2f | %9.2f |\n", clicked_min / base_clicked_min,
              clicked_median / base_clicked_median);
  std::printf("| Editor page in the minimal window     | %6.0f | %9.0f |\n", alone_clicked_min, alone_clicked_median);
  std::printf("| the page alone (it/minimal)           | %6.2f | %9.2f |\n", alone_clicked_min / base_clicked_min,
              alone_clicked_median / base_clicked_median);
  return 0;
}
