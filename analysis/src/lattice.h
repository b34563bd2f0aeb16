#pragma once
// The alignment proper: a monotonic dynamic programme over (unit, start
// candidate), run forwards and backwards so that every choice's cost is
// known next to the best path's, which gives each boundary its margin.
#include <span>
#include <vector>

#include "alignment_model.h"

namespace tavrin::analysis {

struct LatticeProblem {
    const Timeline* timeline = nullptr;
    std::span<const Unit> units;
    std::vector<double> expected;         // expected speech seconds of each unit
    std::vector<double> expected_nuclei;  // expected syllable nuclei of each unit (empty: not counted)
    std::vector<double> band_lo;          // each unit's start lies in this range
    std::vector<double> band_hi;          //   of speech time (a bound on the search)
    CostModel model;
    VowelFits* vowel_fits = nullptr;  // with model.vowel_weight, what the vowels say
    bool margins = true;              // false: the best path and its cost only (half the work)
};

struct LatticePath {
    std::vector<int> start;      // candidate of each unit, -1 where left out
    std::vector<double> margin;  // cost of the best path that differs there, less the best
    double cost = 0.0;
    bool found = false;
};

LatticePath solve_lattice(const LatticeProblem& problem);

}  // namespace tavrin::analysis
