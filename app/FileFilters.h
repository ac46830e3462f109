#pragma once
// The open and save dialogs' filters, built from the format registry. The
// "Name|*.a;*.b|..." form is what the dialogs list; Qt wants "Name (*.a *.b)".

#include <QStringList>
#include <string>

namespace murolux::app {

// Every readable format of the editor's seven, with "All Graphic Files" first,
// then WebP, HEIF and AVIF.
std::string OpenDialogFilter();
// One entry per writable format of the seven, JPEG first, then WebP and AVIF.
std::string SaveDialogFilter();
// "Name|patterns|..." to Qt name filters, patterns separated by spaces.
QStringList ToQtNameFilters(const std::string& filter);

}  // namespace murolux::app
