#pragma once

#include "bean/JsonReader.h"

#include <QList>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QStringView>
#include <algorithm>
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
    using Read = void (*)(T &record, QJsonValueConstRef value, QAnyStringView key);

    explicit JsonSchema(QLatin1StringView record) : m_record(record) {}

    QLatin1StringView recordName() const { return m_record; }

    // A later declaration of the same key replaces the earlier one.
    void member(QLatin1StringView key, Read read)
    {
        add(functionMember(key, &readCustom, read));
    }

    void text(QLatin1StringView key, std::optional<QString> T::*field) { add(fieldMember(key, &readText, field)); }
    void integer(QLatin1StringView key, int T::*field) { add(fieldMember(key, &readInt32, field)); }
    void integer(QLatin1StringView key, qint64 T::*field) { add(fieldMember(key, &readInt64, field)); }
    void nullableInteger(QLatin1StringView key, std::optional<qint64> T::*field)
    {
        add(fieldMember(key, &readNullableInteger, field));
    }
    void boolean(QLatin1StringView key, bool T::*field) { add(fieldMember(key, &readBool, field)); }
    void nullableBoolean(QLatin1StringView key, std::optional<bool> T::*field)
    {
        add(fieldMember(key, &readNullableBool, field));
    }
    void date(QLatin1StringView key, std::optional<QDateTime> T::*field) { add(fieldMember(key, &readDate, field)); }
    void texts(QLatin1StringView key, std::optional<QStringList> T::*field)
    {
        add(fieldMember(key, &readTexts, field));
    }
    // A nested record, built by R::fromJson.
    template<typename R>
    void record(QLatin1StringView key, std::optional<R> T::*field)
    {
        add(fieldMember(key, &readRecord<R>, field));
    }
    // A list of records: read only when an array, every element an object.
    template<typename R>
    void list(QLatin1StringView key, QList<R> T::*field)
    {
        add(fieldMember(key, &readList<R>, field));
    }

    // Read and not kept: type-checked all the same.
    void ignoredTexts(std::initializer_list<QLatin1StringView> keys)
    {
        for (QLatin1StringView key : keys)
            add(Member{key, &checkText});
    }
    void ignoredIntegers(std::initializer_list<QLatin1StringView> keys)
    {
        for (QLatin1StringView key : keys)
            add(Member{key, &checkInteger});
    }
    void ignoredBooleans(std::initializer_list<QLatin1StringView> keys)
    {
        for (QLatin1StringView key : keys)
            add(Member{key, &checkBool});
    }
    // When an array, every element must be a text.
    void ignoredTextArray(QLatin1StringView key) { add(Member{key, &checkTextArray}); }
    // A nested object, parsed by parse and dropped.
    template<typename R>
    void ignoredRecord(QLatin1StringView key, R (*parse)(const QJsonObject &) = &R::fromJson)
    {
        add(functionMember(key, &checkRecord<R>, parse));
    }
    // When an array, every element an object parsed by parse and dropped.
    template<typename R>
    void ignoredList(QLatin1StringView key, R (*parse)(const QJsonObject &) = &R::fromJson)
    {
        add(functionMember(key, &checkList<R>, parse));
    }

    T parse(const QJsonObject &json) const
    {
        T record{};
        // One walk over the object's own members: an object carries far fewer
        // members than a schema names, and a look-up by name is a binary
        // search through out-of-line comparisons.
        const qsizetype count = m_members.size();
        const Member *members = m_members.constData();
        qsizetype next = 0;
        const auto end = json.constEnd();
        for (auto it = json.constBegin(); it != end; ++it) {
            const JsonRules::MemberKey key(it);
            // The members keep the object's key order, so the match is almost
            // always at or just after the previous one; the wrap-around keeps
            // any other order correct, only slower.
            qsizetype index = next;
            for (qsizetype step = 0; step < count; ++step, ++index) {
                if (index == count)
                    index = 0;
                const Member &member = members[index];
                if (key.equals(member.key)) {
                    // Null reads as each field's default, so no member needs a pre-check.
                    member.read(record, *it, member, m_record);
                    next = index + 1;
                    break;
                }
            }
        }
        return record;
    }

private:
    struct Member;
    // recordName: the schema's, for error texts.
    using Reader = void (*)(T &record, QJsonValueConstRef value, const Member &member, QLatin1StringView recordName);
    // A member's reader and what it reads with: a field, or a function (a
    // custom reader, or the parser of a nested record that is dropped). Both
    // are kept type-erased and cast back by the reader that was declared with
    // them (a member pointer or a function pointer cast to another type and
    // back keeps its value).
    struct Member
    {
        QLatin1StringView key; // names are literals: they outlive the schema
        Reader read = nullptr;
        char T::*field = nullptr;
        void (*function)() = nullptr;
    };

    template<typename F>
    static Member fieldMember(QLatin1StringView key, Reader read, F T::*field)
    {
        Member m{key, read};
        m.field = reinterpret_cast<char T::*>(field);
        return m;
    }
    template<typename F>
    static F &fieldOf(T &record, const Member &m)
    {
        return record.*reinterpret_cast<F T::*>(m.field);
    }
    template<typename F>
    static Member functionMember(QLatin1StringView key, Reader read, F *function)
    {
        Member m{key, read};
        m.function = reinterpret_cast<void (*)()>(function);
        return m;
    }
    template<typename F>
    static F *functionOf(const Member &m)
    {
        return reinterpret_cast<F *>(m.function);
    }

    static void readCustom(T &t, QJsonValueConstRef v, const Member &m, QLatin1StringView) {
        functionOf<void(T &, QJsonValueConstRef, QAnyStringView)>(m)(t, v, m.key);
    }
    static void readText(T &t, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        fieldOf<std::optional<QString>>(t, m) = JsonRules::text(v, r, m.key);
    }
    static void readInt32(T &t, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        fieldOf<int>(t, m) = JsonRules::integer32(v, r, m.key).value_or(0);
    }
    static void readInt64(T &t, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        fieldOf<qint64>(t, m) = JsonRules::integer(v, r, m.key).value_or(0);
    }
    static void readNullableInteger(T &t, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        fieldOf<std::optional<qint64>>(t, m) = JsonRules::integer(v, r, m.key);
    }
    static void readBool(T &t, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        fieldOf<bool>(t, m) = JsonRules::boolean(v, r, m.key).value_or(false);
    }
    static void readNullableBool(T &t, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        fieldOf<std::optional<bool>>(t, m) = JsonRules::boolean(v, r, m.key);
    }
    static void readDate(T &t, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        fieldOf<std::optional<QDateTime>>(t, m) = JsonRules::date(v, r, m.key);
    }
    static void readTexts(T &t, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        fieldOf<std::optional<QStringList>>(t, m) = JsonRules::texts(v, r, m.key);
    }
    template<typename R>
    static void readRecord(T &t, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        fieldOf<std::optional<R>>(t, m) = JsonRules::record<R>(v, r, m.key);
    }
    template<typename R>
    static void readList(T &t, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        fieldOf<QList<R>>(t, m) = JsonRules::listOfObjects<R>(v, r, m.key);
    }

    static void checkText(T &, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        const QJsonValue::Type type = v.type();
        if (type != QJsonValue::String && !JsonRules::isAbsent(type))
            throw JsonTypeError(r, m.key, QLatin1StringView("text"), type);
    }
    static void checkInteger(T &, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        (void)JsonRules::integer(v, r, m.key);
    }
    static void checkBool(T &, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        (void)JsonRules::boolean(v, r, m.key);
    }
    static void checkTextArray(T &, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        JsonRules::checkTextArray(v, r, m.key);
    }
    template<typename R>
    static void checkRecord(T &, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        const QJsonValue::Type type = v.type();
        if (JsonRules::isAbsent(type))
            return;
        if (type != QJsonValue::Object)
            throw JsonTypeError(r, m.key, QLatin1StringView("object"), type);
        (void)functionOf<R(const QJsonObject &)>(m)(v.toObject());
    }
    template<typename R>
    static void checkList(T &, QJsonValueConstRef v, const Member &m, QLatin1StringView r)
    {
        const auto parse = functionOf<R(const QJsonObject &)>(m);
        JsonRules::forEachObject(v, r, m.key, [parse](const QJsonObject &o) { (void)parse(o); });
    }

    void add(const Member &m)
    {
        for (Member &known : m_members) {
            if (known.key == m.key) {
                known = m;
                return;
            }
        }
        // In the order QJsonObject keeps its keys (sorted by their Latin-1
        // bytes), so that parse() finds each next member where it looks first.
        const auto at = std::lower_bound(m_members.begin(), m_members.end(), m.key,
                                         [](const Member &known, QLatin1StringView key) { return known.key < key; });
        m_members.insert(at, m);
    }

    QLatin1StringView m_record;
    QList<Member> m_members;
};
