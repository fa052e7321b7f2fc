// The one function of libTestCompanion.so, the helper library some test plug-ins find beside themselves.
#pragma once

inline constexpr int testCompanionAnswer = 42;

// testCompanionAnswer.
extern "C" __attribute__((visibility("default"))) int testCompanionValue();
