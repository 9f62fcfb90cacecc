// TwHttpDownload ("Öffnen von URL"): asks for a URL and fetches its body with one GET request.
// The body comes back as the bytes the server sent.
#pragma once
#include "shared/kl_forms.h"

#include <cstdint>
#include <string>

class QLineEdit;

struct THttpLimits {
    int idleTimeoutMs = 30000;             // fails after this long without data
    int totalTimeoutMs = 600000;           // fails when the whole transfer takes longer
    int64_t maxBytes = int64_t(256) << 20; // fails beyond this size, the moment it is passed
};

// One GET request to an http or https address, redirects not followed, certificate errors
// failing. Waits repainting the windows and swallowing input; Escape cancels (false, body
// empty). Raises Exception for another scheme, an error status (with the status line), a
// failed connection, a silent or too slow server or a body too large.
bool HttpGet(const QString& url, std::string& body, const THttpLimits& limits = {});

class TwHttpDownload : public TKelvraDialog {
    Q_OBJECT
public:
    explicit TwHttpDownload(QWidget* owner = nullptr);

    // Text := empty; on "Ok" fetches the URL ("http://" put in front when it has no "://").
    // True when "Ok" was pressed and the download was not cancelled.
    bool Execute(std::string& text);

    QLineEdit* edUrl = nullptr;
    THttpLimits Limits;
};
