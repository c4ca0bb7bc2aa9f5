#pragma once
// The two database engines the data tests run on, named the same way everywhere: in test names
// (engineName, for INSTANTIATE_TEST_SUITE_P) and in the value GoogleTest prints (PrintTo), so
// that CTest lists "Sqlite" and "Postgres" rather than the enum's bytes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

enum class Engine { Sqlite, Postgres };

inline const char *engineLabel(Engine engine)
{
    return engine == Engine::Sqlite ? "Sqlite" : "Postgres";
}

inline void PrintTo(Engine engine, std::ostream *os)
{
    *os << engineLabel(engine);
}

inline std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return engineLabel(info.param);
}
