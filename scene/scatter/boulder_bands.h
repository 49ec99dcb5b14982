#pragma once
// Which ground material each boulder model likes. Each test of a model's
// list draws its own number from draw, in list order, and stops at the
// first that holds, so the caller's draw sequence is exactly the
// generator's.
#include <functional>

// k is the boulder model (0..2); draw returns 0..32767.
bool IsBoulderMaterial(int k, float m, const std::function<int()>& draw);
