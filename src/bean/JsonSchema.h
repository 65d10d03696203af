#pragma once

#include "bean/JsonReader.h"

#include <QList>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QStringView>
#include <functional>
#include <initializer_list>
#include <optional>

// How one record reads its JSON object: every member it knows, kept or only
// type-checked, declared once. parse() walks the object's members once, in
// the order the object keeps them, and hands each one the schema names to its
// reader. Every reader treats null as missing (the field keeps its default);
// members the schema does not name are ignored.
//
//   static const JsonSchema<AuthorBean> schema = [] {
//       JsonSchema<AuthorBean> s("AuthorBean"_L1);
//       s.text("name"_L1, &AuthorBean::name);
//       s.ignoredTexts({"bio"_L1, "avatar"_L1});
//       return s;
//   }();
//   return schema.parse(json);
template<typename T>
class JsonSchema
{
public:
    // Reads one present, non-null member into the record; throws JsonTypeError.
    using Read = std::function<void(T &record, QJsonValueConstRef value, QAnyStringView key)>;

    explicit JsonSchema(QLatin1StringView record) : m_record(record) {}

    QLatin1StringView recordName() const { return m_record; }

    // A later declaration of the same key replaces the earlier one.
    void member(QLatin1StringView key, Read read)
    {
        for (Member &known : m_members) {
            if (known.key == key) {
                known.read = std::move(read);
                return;
            }
        }
        m_members.append(Member{key, std::move(read)});
        // QJsonObject keeps its keys in an order of its own; the members take it.
        QJsonObject order;
        for (const Member &known : std::as_const(m_members))
            order.insert(known.key, QJsonValue(QJsonValue::Null));
        QList<Member> sorted;
        sorted.reserve(m_members.size());
        for (auto it = order.constBegin(); it != order.constEnd(); ++it) {
            for (const Member &known : std::as_const(m_members)) {
                if (it.key() == known.key) {
                    sorted.append(known);
                    break;
                }
            }
        }
        m_members = std::move(sorted);
    }

    void text(QLatin1StringView key, std::optional<QString> T::*field)
    {
        member(key, [field, r = m_record](T &t, QJsonValueConstRef v, QAnyStringView k) {
            t.*field = JsonRules::text(v, r, k);
        });
    }
    void integer(QLatin1StringView key, int T::*field)
    {
        member(key, [field, r = m_record](T &t, QJsonValueConstRef v, QAnyStringView k) {
            t.*field = JsonRules::integer32(v, r, k).value_or(0);
        });
    }
    void integer(QLatin1StringView key, qint64 T::*field)
    {
        member(key, [field, r = m_record](T &t, QJsonValueConstRef v, QAnyStringView k) {
            t.*field = JsonRules::integer(v, r, k).value_or(0);
        });
    }
    void nullableInteger(QLatin1StringView key, std::optional<qint64> T::*field)
    {
        member(key, [field, r = m_record](T &t, QJsonValueConstRef v, QAnyStringView k) {
            t.*field = JsonRules::integer(v, r, k);
        });
    }
    void boolean(QLatin1StringView key, bool T::*field)
    {
        member(key, [field, r = m_record](T &t, QJsonValueConstRef v, QAnyStringView k) {
            t.*field = JsonRules::boolean(v, r, k).value_or(false);
        });
    }
    void nullableBoolean(QLatin1StringView key, std::optional<bool> T::*field)
    {
        member(key, [field, r = m_record](T &t, QJsonValueConstRef v, QAnyStringView k) {
            t.*field = JsonRules::boolean(v, r, k);
        });
    }
    void date(QLatin1StringView key, std::optional<QDateTime> T::*field)
    {
        member(key, [field, r = m_record](T &t, QJsonValueConstRef v, QAnyStringView k) {
            t.*field = JsonRules::date(v, r, k);
        });
    }
    void texts(QLatin1StringView key, std::optional<QStringList> T::*field)
    {
        member(key, [field, r = m_record](T &t, QJsonValueConstRef v, QAnyStringView k) {
            t.*field = JsonRules::texts(v, r, k);
        });
    }
    // A nested record, built by R::fromJson.
    template<typename R>
    void record(QLatin1StringView key, std::optional<R> T::*field)
    {
        member(key, [field, r = m_record](T &t, QJsonValueConstRef v, QAnyStringView k) {
            t.*field = JsonRules::record<R>(v, r, k);
        });
    }
    // A list of records: read only when an array, every element an object.
    template<typename R>
    void list(QLatin1StringView key, QList<R> T::*field)
    {
        member(key, [field, r = m_record](T &t, QJsonValueConstRef v, QAnyStringView k) {
            t.*field = JsonRules::listOfObjects<R>(v, r, k);
        });
    }

    // Read and not kept: type-checked all the same.
    void ignoredTexts(std::initializer_list<QLatin1StringView> keys)
    {
        for (QLatin1StringView key : keys) {
            member(key, [r = m_record](T &, QJsonValueConstRef v, QAnyStringView k) {
                const QJsonValue::Type type = v.type();
                if (type != QJsonValue::String && !JsonRules::isAbsent(type))
                    throw JsonTypeError(r, k, QLatin1StringView("text"), type);
            });
        }
    }
    void ignoredIntegers(std::initializer_list<QLatin1StringView> keys)
    {
        for (QLatin1StringView key : keys) {
            member(key, [r = m_record](T &, QJsonValueConstRef v, QAnyStringView k) {
                (void)JsonRules::integer(v, r, k);
            });
        }
    }
    void ignoredBooleans(std::initializer_list<QLatin1StringView> keys)
    {
        for (QLatin1StringView key : keys) {
            member(key, [r = m_record](T &, QJsonValueConstRef v, QAnyStringView k) {
                (void)JsonRules::boolean(v, r, k);
            });
        }
    }
    // When an array, every element must be a text.
    void ignoredTextArray(QLatin1StringView key)
    {
        member(key, [r = m_record](T &, QJsonValueConstRef v, QAnyStringView k) {
            JsonRules::checkTextArray(v, r, k);
        });
    }
    // A nested object, parsed by parse and dropped.
    template<typename R>
    void ignoredRecord(QLatin1StringView key, R (*parse)(const QJsonObject &) = &R::fromJson)
    {
        member(key, [parse, r = m_record](T &, QJsonValueConstRef v, QAnyStringView k) {
            const QJsonValue::Type type = v.type();
            if (JsonRules::isAbsent(type))
                return;
            if (type != QJsonValue::Object)
                throw JsonTypeError(r, k, QLatin1StringView("object"), type);
            (void)parse(v.toObject());
        });
    }
    // When an array, every element an object parsed by parse and dropped.
    template<typename R>
    void ignoredList(QLatin1StringView key, R (*parse)(const QJsonObject &) = &R::fromJson)
    {
        member(key, [parse, r = m_record](T &, QJsonValueConstRef v, QAnyStringView k) {
            JsonRules::forEachObject(v, r, k, [parse](const QJsonObject &o) { (void)parse(o); });
        });
    }

    T parse(const QJsonObject &json) const
    {
        T record{};
        // One walk over the object's own members: an object carries far fewer
        // members than a schema names, and reading a key costs about what
        // one look-up of a name costs.
        const qsizetype count = m_members.size();
        qsizetype next = 0;
        const auto end = json.constEnd();
        for (auto it = json.constBegin(); it != end; ++it) {
            const QString key = it.key();
            // The members keep the object's key order, so the match is almost
            // always at or just after the previous one; the wrap-around keeps
            // any other order correct, only slower.
            qsizetype index = next;
            for (qsizetype step = 0; step < count; ++step, ++index) {
                if (index == count)
                    index = 0;
                const Member &member = m_members.at(index);
                if (member.key.size() == key.size() && member.key == QStringView(key)) {
                    // Null reads as each field's default, so no member needs a pre-check.
                    member.read(record, *it, member.key);
                    next = index + 1;
                    break;
                }
            }
        }
        return record;
    }

private:
    struct Member
    {
        QLatin1StringView key; // names are literals: they outlive the schema
        Read read;
    };
    QLatin1StringView m_record;
    QList<Member> m_members;
};
