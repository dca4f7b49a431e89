// Op 2 is the chart and its essential primes (chart.cpp, passes 1 to 8), then the search
// for the primes that cover what the essential ones leave open (cover.cpp, passes 9 and 10).
#include "minimise/necessary_terms.h"

#include "minimise/chart.h"
#include "minimise/cover.h"
#include "store/access.h"

int select_necessary_terms() {
  if (!chart_and_essential_primes()) return overflow_flag;
  return search_minimum_cover();
}
