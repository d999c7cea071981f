#pragma once
#include <QWebEngineUrlSchemeHandler>

namespace orvanta::host::qt {

inline constexpr const char* kScheme = "orvanta";
inline constexpr const char* kAppOrigin = "orvanta://app";

// Must run before the QApplication exists.
void register_app_scheme();

// Serves orvanta://app/<path> from the compiled-in Editor build (:/editor/<path>).
class SchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace orvanta::host::qt
