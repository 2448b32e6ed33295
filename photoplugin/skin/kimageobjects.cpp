/*
 * Defines four plain QObject subclasses whose constructors only hand the parent to QObject, which
 * deletes the object together with that parent.
 */
#include "skin/kimageobjects.h"

namespace skin {

KImageFormats::KImageFormats(QObject *parent) : QObject(parent) {}

KImageFormats::~KImageFormats() = default;

KImageLoader::KImageLoader(QObject *parent) : QObject(parent) {}

KImageLoader::~KImageLoader() = default;

KImageStatusView::KImageStatusView(QObject *parent) : QObject(parent) {}

KImageStatusView::~KImageStatusView() = default;

} // namespace skin

ImageFormats::ImageFormats(QObject *parent) : QObject(parent) {}

ImageFormats::~ImageFormats() = default;
