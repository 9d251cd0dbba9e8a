/*
 * Asks for the codeset after setlocale, since nl_langinfo reports the current locale.
 */
#include "screen/text_locale.h"

#include <langinfo.h>
#include <locale.h>
#include <string.h>

int text_locale_utf8(void) {
  setlocale(LC_CTYPE, "");
  return strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}
