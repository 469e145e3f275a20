#pragma once

#include <gtest/gtest.h>
#include <string>

// Names each case of a parameterised test after its table row's name field, so that a
// failure says which row failed: INSTANTIATE_TEST_SUITE_P(..., ::testing::Values(...), CaseName()).
struct CaseName
{
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return info.param.name;
    }
};
