#pragma once

#include <memory>
#include <utility>

namespace platform {

// The one way the layers keep a seam, a thing tests cannot drive (a modal box, a dialog, the beep,
// the clock): an interface with one real implementation, held process-wide, that a test replaces
// for its duration and puts back. The real implementation is made on first use, so that a test that
// replaces a seam always gets one back to restore.
template <class Interface, class Real> class Seam {
public:
    Interface& get() {
        if (!impl_)
            impl_ = std::make_unique<Real>();
        return *impl_;
    }
    // Returns the implementation replaced; nullptr puts the real one back.
    std::unique_ptr<Interface> replace(std::unique_ptr<Interface> impl) {
        get();
        std::swap(impl_, impl);
        return impl;
    }

private:
    std::unique_ptr<Interface> impl_;
};

} // namespace platform
