// IFileDialog: the standard file dialog, shown modally when constructed.
// A file name with wildcards in the settings becomes the dialog's filter.
#pragma once

#include "istring.h"
#include "styles.h"

class IWindow;

class IFileDialog {
public:
    static constexpr IStyle defaultStyle() { return 0; }

    class Settings {
    public:
        Settings& setFileName(const IString& name) {
            fileName_ = name;
            return *this;
        }
        Settings& setOpenDialog() {
            saveAs_ = false;
            return *this;
        }
        Settings& setSaveAsDialog() {
            saveAs_ = true;
            return *this;
        }
        Settings& setTitle(const IString& title) {
            title_ = title;
            return *this;
        }
        const IString& fileName() const { return fileName_; }
        bool isSaveAsDialog() const { return saveAs_; }
        const IString& title() const { return title_; }

    private:
        IString fileName_;
        IString title_;
        bool saveAs_ = false;
    };

    IFileDialog(IWindow* parent, IWindow* owner, const Settings& settings, IStyle style = defaultStyle());
    bool pressedOK() const { return pressedOK_; }
    // The full name of the chosen file.
    IString fileName() const { return fileName_; }

private:
    bool pressedOK_ = false;
    IString fileName_;
};
