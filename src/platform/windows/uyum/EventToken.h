// WebView2.h includes the Windows SDK's EventToken.h, which mingw-w64 ships
// in lower case; this one line makes the SDK header compile with it.
#include <eventtoken.h>
