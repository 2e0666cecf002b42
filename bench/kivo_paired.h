#pragma once
// Ours beside a peer on a loaded machine: the two run in alternating blocks
// in one process, so that both see the same load, and each round gives one
// figure for each and their ratio. The benchmark's counters and one printed
// line hold the minimum and the median over the rounds.
//
//   void BM_Pair(benchmark::State &state) {
//       PairedBlocks(state, "read", [&] { ours(); }, [&] { peer(); });
//   }
//   BENCHMARK(BM_Pair)->Iterations(1)->UseRealTime();

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace kivobench {

struct TPairedFigures {
    std::vector<double> Ours, Peer, Ratio; // seconds per call; ours / peer
};

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

inline double Minimum(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Seconds per call of f, calling it for about blockSeconds (at least
// minCalls times). after(), when given, runs after each call outside the
// time measured (to free what the call made, say).
template <class F, class After> double TimeBlock(F &&f, double blockSeconds, int minCalls, After &&after)
{
    using Clock = std::chrono::steady_clock;
    int calls = 0;
    double measured = 0;
    do {
        const auto start = Clock::now();
        f();
        measured += std::chrono::duration<double>(Clock::now() - start).count();
        ++calls;
        after();
    } while (calls < minCalls || measured < blockSeconds);
    return measured / calls;
}

template <class F> double TimeBlock(F &&f, double blockSeconds, int minCalls)
{
    return TimeBlock(f, blockSeconds, minCalls, [] {});
}

// Runs rounds x (a block of ours, a block of the peer), the first of each
// once more beforehand to warm up. Sets the counters ours_ms, peer_ms (the
// medians), ours_min_ms, peer_min_ms, ratio and ratio_min (ours / peer), and
// prints "<label>: ours a-b ms, peer c-d ms, ours/peer e-f" (minimum-median).
// With invert the ratio is peer / ours (a rate: higher is better for ours).
// afterOurs (afterPeer) runs after each call of ours (the peer's), outside
// the time measured.
struct TNothing {
    void operator()() const {}
};

template <class A, class B, class After = TNothing, class AfterPeer = TNothing>
TPairedFigures PairedBlocks(benchmark::State &state, const std::string &label, A &&ours, B &&peer,
                            int rounds = 7, double blockSeconds = 0.4, int minCalls = 3, bool invert = false,
                            After &&afterOurs = TNothing(), AfterPeer &&afterPeer = TNothing())
{
    TPairedFigures fig;
    for (auto _ : state) {
        TimeBlock(ours, 0, 1, afterOurs);
        TimeBlock(peer, 0, 1, afterPeer);
        for (int r = 0; r < rounds; ++r) {
            // Alternate which goes first, so neither always follows the other.
            double o, p;
            if (r % 2 == 0) {
                o = TimeBlock(ours, blockSeconds, minCalls, afterOurs);
                p = TimeBlock(peer, blockSeconds, minCalls, afterPeer);
            } else {
                p = TimeBlock(peer, blockSeconds, minCalls, afterPeer);
                o = TimeBlock(ours, blockSeconds, minCalls, afterOurs);
            }
            fig.Ours.push_back(o);
            fig.Peer.push_back(p);
            fig.Ratio.push_back(invert ? p / o : o / p);
        }
    }
    // A rate ratio's best is its largest: report the median and the maximum.
    std::vector<double> ratioSorted = fig.Ratio;
    std::sort(ratioSorted.begin(), ratioSorted.end());
    const double best = invert ? ratioSorted.back() : ratioSorted.front();
    state.counters["ours_ms"] = Median(fig.Ours) * 1e3;
    state.counters["peer_ms"] = Median(fig.Peer) * 1e3;
    state.counters["ours_min_ms"] = Minimum(fig.Ours) * 1e3;
    state.counters["peer_min_ms"] = Minimum(fig.Peer) * 1e3;
    state.counters["ratio"] = Median(fig.Ratio);
    state.counters[invert ? "ratio_max" : "ratio_min"] = best;
    std::printf("%s: ours %.3f-%.3f ms, peer %.3f-%.3f ms, %s %.3f-%.3f (%s-median of %d rounds)\n",
                label.c_str(), Minimum(fig.Ours) * 1e3, Median(fig.Ours) * 1e3, Minimum(fig.Peer) * 1e3,
                Median(fig.Peer) * 1e3, invert ? "peer/ours" : "ours/peer", best, Median(fig.Ratio),
                invert ? "maximum" : "minimum", rounds);
    std::fflush(stdout);
    return fig;
}

} // namespace kivobench
