// tests/support/elementary_form_environment.cpp: linked into the elementary
// routines' tests, sets their form before the first test from the environment:
// CALC_ELEMENTARY_FORM=plain forces the plain form, =fused asks for the fused one
// (and fails where it does not exist); unset or empty, the CPU chooses. ctest runs
// those tests once as chosen and once more with the plain form forced.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "numeric/elementary_form.h"

namespace calc::numeric::elementary {
namespace {

class ElementaryFormEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    const char* setting = std::getenv("CALC_ELEMENTARY_FORM");
    const std::string form = setting != nullptr ? setting : "";
    if (form == "plain") {
      force_plain_form(true);
    } else if (form == "fused") {
      ASSERT_TRUE(fused_form_available())
          << "CALC_ELEMENTARY_FORM=fused, but this build or CPU has no fused form";
      force_plain_form(false);
    } else if (!form.empty()) {
      FAIL() << "CALC_ELEMENTARY_FORM is plain, fused or unset, not \"" << form << "\"";
    }
    if (form == "plain") {
      ASSERT_FALSE(fused_form()) << "the plain form was forced, yet the fused one runs";
    } else if (form == "fused") {
      ASSERT_TRUE(fused_form()) << "the fused form was asked for, yet the plain one runs";
    }
    std::printf("elementary routines in their %s form\n", fused_form() ? "fused" : "plain");
  }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new ElementaryFormEnvironment);

}  // namespace
}  // namespace calc::numeric::elementary
