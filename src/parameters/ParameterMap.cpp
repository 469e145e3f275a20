#include "parameters/ParameterMap.h"

ParameterMap::ParameterMap()
{
    const QVariant emptyLanguageMap = QVariantMap();
    insert(MultiLanguageSettingName, emptyLanguageMap);
    insert(MultiLanguageCategoryName, emptyLanguageMap);
    insert(MultiLanguageDescription, emptyLanguageMap);
}
