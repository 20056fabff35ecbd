#pragma once
// Small models for tests: a step is written as a list of "type|color" pieces laid out in a
// row across the plate, one cell apart, so every ghost can be tapped on its own.

#include <initializer_list>
#include <string>
#include <vector>

#include "core/catalogue.hpp"

namespace marbleton::testing {

inline BrickDef brick_at(const char* type, const char* color, int gx, int gy, int gz = 0,
                         int rot = 0) {
    return BrickDef{type, color, gx, gy, gz, rot};
}

inline StepDef row_step(std::initializer_list<const char*> pieces, int row = 0) {
    StepDef step;
    int column = 0;
    for (const char* piece : pieces) {
        const std::string key = piece;
        BrickDef brick;
        brick.type = key.substr(0, key.find('|'));
        brick.color = key.substr(key.find('|') + 1);
        brick.gx = column;
        brick.gy = row;
        column += 2;
        step.bricks.push_back(brick);
    }
    return step;
}

inline ModelDef fixture_model(std::vector<StepDef> steps) {
    ModelDef model;
    model.id = "fixture";
    model.title = "Fixture";
    model.steps = std::move(steps);
    return model;
}

}  // namespace marbleton::testing
