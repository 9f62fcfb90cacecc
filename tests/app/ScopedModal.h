// Plays the user's part in the modal dialogs shown while it lives.
#pragma once
#include "shared/kl_forms.h"

struct ScopedModal {
    explicit ScopedModal(TKvModalHook hook) { KvModalHook = std::move(hook); }
    ~ScopedModal() { KvModalHook = nullptr; }
    ScopedModal(const ScopedModal&) = delete;
    ScopedModal& operator=(const ScopedModal&) = delete;
};
