# The WebView2 SDK for the Windows window, as scripts/kur.sh restores it from
# NuGet (never committed): its WebView2.h, included as a system header, and
# the package's WebView2Loader.dll, which only the loader's test uses (as the
# reference the launcher's own loader is compared with).
#
#   webview2_sdk           INTERFACE target: the include folders
#   NOREL_WEBVIEW2_YUKLEYICI_DLL  the package's x64 WebView2Loader.dll
set(NOREL_WEBVIEW2_SURUM 1.0.3719.77 CACHE INTERNAL "the SDK version scripts/kur.sh restores")
set(NOREL_WEBVIEW2_SDK ${PROJECT_SOURCE_DIR}/.bagimlilik/nuget/microsoft.web.webview2/${NOREL_WEBVIEW2_SURUM}
    CACHE PATH "The restored Microsoft.Web.WebView2 package (scripts/kur.sh)")
if(NOT EXISTS ${NOREL_WEBVIEW2_SDK}/build/native/include/WebView2.h)
  message(FATAL_ERROR "WebView2 SDK yok: ${NOREL_WEBVIEW2_SDK} (önce scripts/kur.sh)")
endif()
set(NOREL_WEBVIEW2_YUKLEYICI_DLL ${NOREL_WEBVIEW2_SDK}/build/native/x64/WebView2Loader.dll CACHE INTERNAL "")

add_library(webview2_sdk INTERFACE)
# WRL is not part of mingw-w64: only WebView2.h, never
# WebView2EnvironmentOptions.h. The folder `uyum` holds the one-line
# EventToken.h the SDK header asks for.
target_include_directories(webview2_sdk SYSTEM INTERFACE ${NOREL_WEBVIEW2_SDK}/build/native/include
                                                         ${PROJECT_SOURCE_DIR}/src/platform/windows/uyum)
