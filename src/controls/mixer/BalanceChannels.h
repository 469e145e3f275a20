#pragma once

// Makes three channel contributions (percent, -100 to 100 each) add up to 100 again after
// the user changed `changed`: the other two share what is left, in proportion to what they
// held, and neither leaves the range. Contributions that already add up to exactly 100
// stay as they are.
void BalanceChannels(double changed, double& other1, double& other2);
