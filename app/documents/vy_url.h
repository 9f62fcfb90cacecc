// TwHttpDownload ("Öffnen von URL"): asks for a URL and fetches its body with one GET request.
// The body comes back as the bytes the server sent.
#pragma once
#include "shared/kl_forms.h"

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;

struct THttpLimits {
    int idleTimeoutMs = 30000;             // fails after this long without data
    int totalTimeoutMs = 600000;           // fails when the whole transfer takes longer
    int64_t maxBytes = int64_t(256) << 20; // fails beyond this size, the moment it is passed
};

// How long a download runs before its progress shows: a quick one shows nothing.
inline constexpr int kDownloadProgressDelayMs = 300;

// The progress of a download: the bytes received and, when the server declared it, the total;
// "Abbrechen", Escape or closing it ends the download.
class TwHttpProgress : public TKelvraDialog {
    Q_OBJECT
public:
    TwHttpProgress(const QString& url, QWidget* owner);
    void SetProgress(int64_t received, int64_t total); // total < 0: not known
    bool Cancelled() const { return cancelled_; }

    QLabel* txProgress = nullptr;
    QProgressBar* pbProgress = nullptr;

private:
    bool cancelled_ = false;
    int64_t shownReceived_ = -1, shownTotal_ = -1;
};

// One GET request to an http or https address, redirects not followed, certificate errors
// failing. Waits repainting the windows and swallowing input to them; after a moment the
// progress shows (over owner), and its button or Escape cancels (false, body empty). Raises
// Exception for another scheme, an error status (with the status line), a failed connection,
// a silent or too slow server or a body too large.
bool HttpGet(const QString& url, std::string& body, const THttpLimits& limits = {}, QWidget* owner = nullptr);

class TwHttpDownload : public TKelvraDialog {
    Q_OBJECT
public:
    explicit TwHttpDownload(QWidget* owner = nullptr);

    // Text := empty; on "Ok" fetches the URL ("http://" put in front when it has no "://").
    // True when "Ok" was pressed and the download was not cancelled.
    bool Execute(std::string& text);

    void setVisible(bool visible) override;

    QLineEdit* edUrl = nullptr;
    THttpLimits Limits;
};
