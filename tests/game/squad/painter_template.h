// The ground painter the squad tests stand on: a BallPainter over ten metres between two bounds.
#pragma once

namespace ink::test {

inline constexpr const char* kPainterTemplate = R"({"name": "Painter",
  "children": [{"name": "Start", "id": "start", "position": [-5, 0, -5]},
               {"name": "End", "id": "end", "position": [5, 0, -5]}],
  "components": [{"type": "BallPainter", "brushes": ["splat0"], "startRadius": 0.55,
    "UpgradeDicreaseCoef": 4, "dimention": 10, "StartBound": "#start", "EndBound": "#end"}]})";

}  // namespace ink::test
