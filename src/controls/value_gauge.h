#pragma once
// The strip and bar gauges' common part: a value and a maximum taken as any
// number by reference, where a number the gauge cannot show is replaced by 1
// and written back to the caller's variable.
#include <cstdint>
#include <type_traits>
#include <utility>
#include <QWidget>

template <typename Number>
concept Gauge_Number = std::is_arithmetic_v<std::remove_cvref_t<Number>>;

class Value_Gauge : public QWidget {
public:
    using QWidget::QWidget;

    // Above the maximum, at most 0 or not a number becomes 1 (written back).
    template <Gauge_Number Number>
    void Set_Value(Number&& Value)
    {
        if (Store_Value(static_cast<double>(Value)))
            Write_Back_One(std::forward<Number>(Value));
    }
    // Below 1 or not a number becomes 1 (written back).
    template <Gauge_Number Number>
    void Set_Max(Number&& Value)
    {
        if (Store_Max(static_cast<double>(Value)))
            Write_Back_One(std::forward<Number>(Value));
    }

    int16_t Value() const { return value_; }
    int16_t Max() const { return max_; }

protected:
    // After each new value, and each new maximum.
    virtual void Value_Stored() {}
    virtual void Max_Stored() {}

    int16_t value_ = 0;
    int16_t max_ = 0;

private:
    // Both return true when the number was replaced.
    bool Store_Value(double value);
    bool Store_Max(double value);

    template <Gauge_Number Number>
    static void Write_Back_One(Number&& target)
    {
        using Target = std::remove_reference_t<Number>;
        if constexpr (std::is_lvalue_reference_v<Number> && !std::is_const_v<Target>)
            target = static_cast<Target>(1);
    }
};
