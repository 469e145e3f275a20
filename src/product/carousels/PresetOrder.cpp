/*
 * Resolves the listed names through a name-to-index hash, then appends the unlisted presets in a
 * second pass.
 */
#include "product/carousels/PresetOrder.h"

#include <QHash>
#include <QSet>

QList<int> PresetOrder(const QStringList& presetNames, const QStringList& orderList)
{
    QHash<QString, int> lastWithName;
    for (int i = 0; i < presetNames.size(); ++i)
        lastWithName.insert(presetNames[i], i);
    const QSet<QString> listed(orderList.begin(), orderList.end());
    QList<int> order;
    for (const QString& name : orderList) {
        const auto found = lastWithName.constFind(name);
        // The contains check drops a name listed twice: presets A, B, A with the list A, A give 2,
        // 1.
        if (found != lastWithName.constEnd() && !order.contains(found.value()))
            order << found.value();
    }
    for (int i = 0; i < presetNames.size(); ++i) {
        if (!listed.contains(presetNames[i]))
            order << i;
    }
    return order;
}
