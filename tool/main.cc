#include <stdio.h>

#include "tool/version.h"

int main(int, char**) {
  printf("vorlix %s\n", kVersion);
  return 0;
}
