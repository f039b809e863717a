// expr/variables.cpp: the variables A to Z in one zero-filled block on the heap.
#include "expr/variables.h"

#include <cstdlib>

#include "core/state.h"
#include "platform/output.h"

namespace calc::expr {
namespace {
double* store = nullptr;
}

void create_variables() {
  destroy_variables();
  store = static_cast<double*>(std::calloc(variable_count, sizeof(double)));
  // calloc calls no new_handler: a failure is sent where every other one goes.
  if (store == nullptr) platform::out_of_memory();
}

void destroy_variables() {
  std::free(store);
  store = nullptr;
}

int set_variable(int index, double value) {
  if (index < 0 || index >= variable_count || store == nullptr) return -1;
  store[index] = value;
  return 0;
}

double get_variable(int index) {
  if (index < 0 || index >= variable_count) {
    status = status_syntax;
    return 0.0;
  }
  if (store == nullptr) {
    status = status_memory;
    return 0.0;
  }
  return store[index];
}

}  // namespace calc::expr
