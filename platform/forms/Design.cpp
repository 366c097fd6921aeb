// SPDX-License-Identifier: MIT
#include "platform/forms/Design.h"

#include "platform/forms/Forms.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

// Builds a form's component tree from a JSON design. Class names map to factories in a registry,
// and the loader walks the JSON from the root object down, giving each component its properties
// and event handlers before it makes that component's children. Handler names and component names
// are resolved through the form's own tables, so these must be filled before loading starts. An
// unknown class or handler name ends the load with EInvalidOperation.
void RegisterStandardClasses();

namespace {

std::map<std::string, TComponentFactory>& Registry() {
    // Built on first use, so a registration made during static initialisation finds a constructed
    // map.
    static std::map<std::string, TComponentFactory> registry;
    return registry;
}

TDesignValue FromJson(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Bool: return TDesignValue::FromBool(v.toBool());
    // JSON numbers arrive as doubles; the cast drops a fraction, so 2.9 becomes 2.
    case QJsonValue::Double: return TDesignValue::FromInt(static_cast<int64_t>(v.toDouble()));
    case QJsonValue::String: return TDesignValue::FromString(v.toString().toStdString());
    case QJsonValue::Array: {
        std::vector<TDesignValue> list;
        for (const QJsonValue e : v.toArray())
            list.push_back(FromJson(e));
        return TDesignValue::FromList(std::move(list));
    }
    case QJsonValue::Object: {
        std::map<std::string, TDesignValue> obj;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            obj[it.key().toStdString()] = FromJson(it.value());
        return TDesignValue::FromObject(std::move(obj));
    }
    // A JSON null ends up here and gives a default-constructed value.
    default: return TDesignValue();
    }
}

} // namespace

void RegisterComponentClass(const std::string& ClassName, TComponentFactory Factory) {
    // Registering a name again replaces its earlier factory.
    Registry()[ClassName] = std::move(Factory);
}

void TDesignLoader::Load(const std::string& ResourceName) {
    QFile f(QString::fromStdString(ResourceName));
    if (!f.open(QIODevice::ReadOnly))
        throw EInvalidOperation("Design " + ResourceName + " not found");
    LoadText(f.readAll().toStdString());
}

void TDesignLoader::LoadText(const std::string& Json) {
    // Must come before the walk below, which looks up each class in the registry.
    RegisterStandardClasses();
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(Json), &err);
    if (doc.isNull() || !doc.isObject())
        throw EInvalidOperation("Design is not valid: " + err.errorString().toStdString());
    TForm* form = FForm;

    // A named std::function lets the lambda call itself for nested components. Capturing by
    // reference is fine because it runs only within this call.
    std::function<void(TComponent*, const QJsonObject&)> apply;
    apply = [&](TComponent* target, const QJsonObject& o) {
        const QJsonObject props = o.value("properties").toObject();
        for (auto it = props.begin(); it != props.end(); ++it) {
            const std::string key = it.key().toStdString();
            // An event key needs a capital after "On": "OnClick" is one, while "Only" or a bare
            // "On" is taken as a property.
            if (key.rfind("On", 0) == 0 && key.size() > 2 && std::isupper(key[2])) {
                const std::string name = it.value().toString().toStdString();
                TDesignHandler h;
                // The three tables are searched independently, so a name found in several fills
                // several members of h.
                if (auto n = form->FNotifyHandlers.find(name); n != form->FNotifyHandlers.end())
                    h.Notify = n->second;
                if (auto m = form->FMouseHandlers.find(name); m != form->FMouseHandlers.end()) {
                    auto mh = m->second;
                    h.Mouse = [mh](TObject* s, int b, unsigned sh, int x, int y) {
                        mh(s, static_cast<TMouseButton>(b), sh, x, y);
                    };
                }
                if (auto c = form->FCloseHandlers.find(name); c != form->FCloseHandlers.end()) {
                    auto ch = c->second;
                    // The action crosses as an int and is written back after the call, so the
                    // handler's choice reaches the caller.
                    h.Close = [ch](TObject* s, int& a) {
                        auto action = static_cast<TCloseAction>(a);
                        ch(s, action);
                        a = static_cast<int>(action);
                    };
                }
                if (!h.Notify && !h.Mouse && !h.Close)
                    throw EInvalidOperation("Handler " + name + " does not exist");
                target->SetDesignEvent(key, h);
            } else {
                target->SetDesignProperty(key, FromJson(it.value()));
            }
        }
        for (const QJsonValue cv : o.value("components").toArray()) {
            const QJsonObject co = cv.toObject();
            const std::string cls = co.value("class").toString().toStdString();
            const std::string name = co.value("name").toString().toStdString();
            auto factory = Registry().find(cls);
            if (factory == Registry().end())
                throw EInvalidOperation("Class " + cls + " not found");
            // The factory is given the form even for nested components; the nesting shows only in
            // SetParent below.
            TComponent* child = factory->second(form);
            child->SetName(name);
            if (auto* ctl = dynamic_cast<TControl*>(child)) {
                auto* parent = dynamic_cast<TWinControl*>(target);
                if (!parent)
                    throw EInvalidOperation("Control " + name + " needs a parent");
                ctl->SetParent(parent);
            }
            // Binding is optional, and it precedes the child's own properties and children.
            if (auto bind = form->FFieldBinders.find(name); bind != form->FFieldBinders.end())
                bind->second(child);
            apply(child, co);
        }
    };
    const QJsonObject root = doc.object();
    form->SetName(root.value("name").toString().toStdString());
    apply(form, root);
}
